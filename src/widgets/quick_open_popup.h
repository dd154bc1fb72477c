#pragma once

#include "providers/subscription.h"
#include "providers/workspace_outline.h"
#include "widgets/fuzzy_match.h"

#include <QFrame>
#include <QString>
#include <QVector>

#include <functional>
#include <vector>

class QLineEdit;
class QListWidget;

namespace vantiro {

class ProviderScope;

// Ctrl+P: a small popup over the window listing the workspace's requests by a fuzzy match of what is
// typed against "collection / folder / name" and the URL; Enter opens the chosen one. The outline of
// the workspace is loaded when it opens, and each keystroke ranks it anew.
class QuickOpenPopup final : public QFrame {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(QuickOpenPopup)

public:
    static constexpr int kMaxResults = 50;

    // `collectionName` names a collection by id (the sidebar knows them).
    QuickOpenPopup(ProviderScope& scope, QString workspaceId, std::function<QString(const QString&)> collectionName,
                   QWidget* parent);
    ~QuickOpenPopup() override;

    // Shows the popup centred near the top of `window`, with the field empty and focused.
    void popUp(QWidget* window);
    [[nodiscard]] QLineEdit* field() const { return m_field; }
    [[nodiscard]] QListWidget* results() const { return m_results; }
    // Ranks the requests for the field's text and lists the best; what a keystroke runs.
    void search();

signals:
    void requestChosen(const QString& requestId, const QString& requestName);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Entry {
        QString id;
        QString name;
        FuzzyMatch::Prepared path; // "Collection / Folder / Sub / Name"
        FuzzyMatch::Prepared url;
        QString method;
    };
    struct Ranked {
        int score;
        qsizetype entry;
    };
    // What one query text matched, so that typing on only ranks what the shorter text matched, and
    // deleting back returns to a result already worked out.
    struct Narrowing {
        QString text;
        std::vector<Ranked> ranked;
    };

    void rebuildEntries();
    void chooseCurrent();

    ProviderScope& m_scope;
    QString m_workspaceId;
    std::function<QString(const QString&)> m_collectionName;
    Subscription<WorkspaceOutline> m_outline;
    QVector<Entry> m_entries;
    // Each entry's text is a prefix of the next one's; cleared whenever the entries change.
    std::vector<Narrowing> m_narrowings;
    QLineEdit* m_field = nullptr;
    QListWidget* m_results = nullptr;
};

} // namespace vantiro
