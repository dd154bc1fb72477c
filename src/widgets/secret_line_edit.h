#pragma once

#include <QLineEdit>

class QAction;

namespace vantiro {

/// A field for a secret (a password, a key, a token): its text is drawn as "•" like a secret variable's until
/// the eye at its end reveals it; a second click hides it again. Copying a masked field copies nothing.
class SecretLineEdit final : public QLineEdit {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SecretLineEdit)

public:
    static constexpr int kIconSize = 16;

    explicit SecretLineEdit(QWidget* parent = nullptr);

    [[nodiscard]] bool isRevealed() const { return m_revealed; }
    void setRevealed(bool revealed);
    /// The eye at the field's end, for tests.
    [[nodiscard]] QAction* revealAction() const { return m_revealAction; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void showRevealState();

    bool m_revealed = false;
    QAction* m_revealAction = nullptr;
};

} // namespace vantiro
