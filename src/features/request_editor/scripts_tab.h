#pragma once

#include <QString>
#include <QWidget>

namespace vantiro {

class ScriptCodeEditor;

// The Scripts tab: the pre-request script and the post-response script side by side.
class ScriptsTab final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ScriptsTab)

public:
    explicit ScriptsTab(QWidget* parent = nullptr);

    [[nodiscard]] QString preRequest() const;
    [[nodiscard]] QString postResponse() const;
    // Shows stored scripts without reporting edits.
    void setScripts(const QString& preRequest, const QString& postResponse);

signals:
    void preRequestEdited(const QString& code);
    void postResponseEdited(const QString& code);

private:
    ScriptCodeEditor* m_preRequest = nullptr;
    ScriptCodeEditor* m_postResponse = nullptr;
};

} // namespace vantiro
