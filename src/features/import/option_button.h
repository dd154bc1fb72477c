#pragma once

#include <QAbstractButton>
#include <QString>

namespace vantiro {

/// One choice of the import dialog's options view: a bordered, rounded, clickable row with an icon in the
/// primary colour, a semi-bold title above a small subtitle, and a chevron pointing right.
class OptionButton final : public QAbstractButton {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OptionButton)

public:
    static constexpr int kIconSize = 28;

    /// `iconName` names one of the bundled line icons ("file_open", "folder_open", ...).
    OptionButton(QString iconName, const QString& title, QString subtitle, QWidget* parent = nullptr);

    [[nodiscard]] QString title() const { return text(); }
    [[nodiscard]] const QString& subtitle() const { return m_subtitle; }
    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    [[nodiscard]] QFont titleFont() const;
    [[nodiscard]] QFont subtitleFont() const;

    QString m_iconName;
    QString m_subtitle;
};

} // namespace vantiro
