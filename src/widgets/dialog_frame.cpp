#include "widgets/dialog_frame.h"

#include <QDialog>
#include <QLabel>
#include <QVBoxLayout>

namespace vantiro {

namespace {

constexpr int kDialogWidth = 400;
constexpr int kTitlePixelSize = 18;

} // namespace

QVBoxLayout* setUpDialogFrame(QDialog& dialog, const QString& title) {
    dialog.setWindowTitle(title);
    dialog.setModal(true);
    dialog.setFixedWidth(kDialogWidth);

    auto* layout = new QVBoxLayout(&dialog);
    layout->setContentsMargins(24, 22, 24, 18);
    layout->setSpacing(0);

    auto* heading = new QLabel(title, &dialog);
    heading->setObjectName(QStringLiteral("titleLabel"));
    QFont font = heading->font();
    font.setPixelSize(kTitlePixelSize);
    font.setWeight(QFont::DemiBold);
    heading->setFont(font);
    layout->addWidget(heading);
    return layout;
}

} // namespace vantiro
