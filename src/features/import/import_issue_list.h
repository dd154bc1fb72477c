#pragma once

#include "imports/core/import_issue.h"

#include <QColor>
#include <QListView>

#include <vector>

namespace vantiro {

/// The issues of an import preview, one row each in their order: a severity icon (error colour or orange)
/// followed by the wrapped message. A view over a model, so that thousands of issues cost no widgets; it is
/// as tall as its rows up to a limit and scrolls beyond it.
class ImportIssueList final : public QListView {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ImportIssueList)

public:
    static constexpr int kIconSize = 16;
    static constexpr int kMaxHeight = 280;
    /// Role of the model's rows holding the severity (an ImportIssueSeverity as int).
    static constexpr int kSeverityRole = Qt::UserRole + 1;

    /// The orange of warnings, the same in both themes.
    [[nodiscard]] static QColor warningColor() { return {0xFF, 0x98, 0x00}; }

    explicit ImportIssueList(QWidget* parent = nullptr);
    ~ImportIssueList() override;

    void setIssues(std::vector<ImportIssue> issues);
    [[nodiscard]] const std::vector<ImportIssue>& issues() const;

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    [[nodiscard]] int textWidth() const;

    class Model;
    class Delegate;
    Model* m_model = nullptr;
    Delegate* m_delegate = nullptr;
};

} // namespace vantiro
