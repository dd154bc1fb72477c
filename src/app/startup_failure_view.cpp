/*
 * Builds the failure page once, top to bottom, in the constructor: icon, heading, error, database
 * path and two buttons, inside a card of limited width. Widget colours are left out of that build
 * and set by applyTheme, which runs as its last step and again on each later style change, so a
 * switch of appearance recolours the existing widgets instead of rebuilding them. The folder
 * button goes back to the stored failure on a click, when folderPath derives the directory from
 * the database path.
 */
#include "app/startup_failure_view.h"

#include "core/i18n/app_localizations.h"
#include "core/theme/app_theme.h"
#include "core/theme/theme_controller.h"
#include "widgets/themed_icon.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace vantiro {

namespace {

constexpr int kCardWidth = 560;
constexpr int kIconSize = 40;

// The parent owns the label; the returned pointer is only for further set-up and later
// recolouring.
QLabel* makeLabel(const QString& text, const QString& objectName, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(objectName);
    label->setWordWrap(true);
    // Error texts and paths come from outside; plain text keeps any markup in them from rendering.
    label->setTextFormat(Qt::PlainText);
    return label;
}

} // namespace

StartupFailureView::StartupFailureView(Failure failure, QWidget* parent)
    : QWidget(parent), m_failure(std::move(failure)),
      m_openFolder([](const QString& folder) { QDesktopServices::openUrl(QUrl::fromLocalFile(folder)); }) {
    setObjectName(QStringLiteral("startupFailureView"));
    // A plain child widget does not paint its palette's window colour by itself; without this the
    // background set in applyTheme would not show.
    setAutoFillBackground(true);
    // The application object never came up, so nothing else themes the window.
    if (auto* application = qobject_cast<QApplication*>(QCoreApplication::instance())) {
        m_theme = new ThemeController(*application, {}, this);
    }
    // The texts are read once, here, so the interface language has to be set before the view is
    // constructed; a later change would not relabel it.
    const AppLocalizations& texts = AppLocalizations::current();

    auto* outer = new QVBoxLayout(this);
    outer->addStretch(1);
    m_card = new QWidget(this);
    m_card->setObjectName(QStringLiteral("failureCard"));
    // As wide as the window allows, up to a comfortable reading width; its labels wrap within it.
    m_card->setMaximumWidth(kCardWidth);
    m_card->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* card = new QVBoxLayout(m_card);
    card->setContentsMargins(0, 0, 0, 0);
    card->setSpacing(0);

    // Stays empty until applyTheme draws the pixmap in the theme's error colour.
    m_icon = new QLabel(m_card);
    card->addWidget(m_icon, 0, Qt::AlignLeft);
    card->addSpacing(14);

    m_heading = makeLabel(texts.startupFailed(), QStringLiteral("headingLabel"), m_card);
    QFont headingFont = m_heading->font();
    headingFont.setPixelSize(22);
    headingFont.setWeight(QFont::DemiBold);
    m_heading->setFont(headingFont);
    card->addWidget(m_heading);
    card->addSpacing(8);

    auto* what = makeLabel(texts.databaseCouldNotBeOpened(), QStringLiteral("whatFailedLabel"), m_card);
    card->addWidget(what);
    card->addSpacing(10);

    m_errorLabel = makeLabel(m_failure.errorText, QStringLiteral("errorLabel"), m_card);
    // Selectable, so the user can copy the message into a report or a search.
    m_errorLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    card->addWidget(m_errorLabel);
    card->addSpacing(16);

    auto* pathCaption = makeLabel(texts.databaseFile(), QStringLiteral("pathCaptionLabel"), m_card);
    QFont captionFont = pathCaption->font();
    captionFont.setPixelSize(12);
    pathCaption->setFont(captionFont);
    m_mutedLabels << pathCaption;
    card->addWidget(pathCaption);
    card->addSpacing(4);
    // Only the displayed text gets native separators (on Windows "C:/data/app.db" reads
    // "C:\data\app.db"); m_failure keeps the form that folderPath works on.
    m_pathLabel = makeLabel(QDir::toNativeSeparators(m_failure.databasePath), QStringLiteral("pathLabel"), m_card);
    m_pathLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QFont pathFont = QFont(QStringLiteral("monospace"));
    // The hint lets Qt pick another fixed-width font where no family is called "monospace".
    pathFont.setStyleHint(QFont::Monospace);
    pathFont.setPixelSize(13);
    m_pathLabel->setFont(pathFont);
    card->addWidget(m_pathLabel);

    // No line is shown when the flag is false, which covers both a file that changed and one that
    // did not exist before start-up.
    if (m_failure.fileUnchanged) {
        card->addSpacing(10);
        auto* unchanged = makeLabel(texts.fileLeftUnchanged(), QStringLiteral("unchangedLabel"), m_card);
        m_mutedLabels << unchanged;
        card->addWidget(unchanged);
    }
    card->addSpacing(24);

    auto* buttons = new QHBoxLayout();
    buttons->setSpacing(8);
    auto* openFolderButton = new QPushButton(texts.openFolder(), m_card);
    openFolderButton->setObjectName(QStringLiteral("openFolderButton"));
    openFolderButton->setProperty("kind", QStringLiteral("outlined"));
    auto* quitButton = new QPushButton(texts.quit(), m_card);
    quitButton->setObjectName(QStringLiteral("quitButton"));
    quitButton->setProperty("kind", QStringLiteral("filled"));
    for (QPushButton* button : {openFolderButton, quitButton}) {
        button->setCursor(Qt::PointingHandCursor);
        buttons->addWidget(button);
    }
    buttons->addStretch(1);
    card->addLayout(buttons);

    // Centred by stretches rather than by alignment: an aligned widget gets only its size hint, too
    // narrow and too short for wrapped text.
    auto* row = new QHBoxLayout();
    row->addStretch(1);
    // The large factor gives the card nearly all the width until its maximum stops it. In a window
    // 1200 wide, 1136 remain inside the margins: the card takes 560 and the two stretches share
    // the other 576.
    row->addWidget(m_card, 100);
    row->addStretch(1);
    outer->addLayout(row);
    outer->addStretch(1);
    outer->setContentsMargins(32, 32, 32, 32);

    connect(openFolderButton, &QPushButton::clicked, this, [this] {
        // Read at click time, so an opener set after construction is used; an empty one makes the
        // click do nothing.
        if (m_openFolder) {
            m_openFolder(folderPath());
        }
    });
    // Closing the main window ends the program.
    connect(quitButton, &QPushButton::clicked, this, [this] { window()->close(); });
    quitButton->setFocus(Qt::OtherFocusReason);
    // Must come after the icon, the error label and the muted labels exist, because applyTheme
    // uses them without checking.
    applyTheme();
}

StartupFailureView::~StartupFailureView() = default;

QString StartupFailureView::folderPath() const {
    return QFileInfo(m_failure.databasePath).absolutePath();
}

void StartupFailureView::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // A style change can arrive while the constructor is still running, before there is an icon to
    // colour. The palettes set by applyTheme raise PaletteChange, not StyleChange, so this does
    // not call itself again.
    if (event->type() == QEvent::StyleChange && m_icon != nullptr) {
        applyTheme();
    }
}

void StartupFailureView::applyTheme() {
    const ColorScheme& colors = AppTheme::current().colors();
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, colors.background);
    setPalette(palette);
    // A pixmap has its colour baked in, so it is drawn anew for each theme, at the density of the
    // screen.
    m_icon->setPixmap(ThemedIcon::pixmap(QStringLiteral("alert"), colors.error, kIconSize, devicePixelRatioF()));
    for (QLabel* label : std::as_const(m_mutedLabels)) {
        // Changing one role in a copy of the label's own palette keeps its other colours.
        QPalette muted = label->palette();
        muted.setColor(QPalette::WindowText, colors.onSurfaceVariant);
        label->setPalette(muted);
    }
    QPalette errorPalette = m_errorLabel->palette();
    errorPalette.setColor(QPalette::WindowText, colors.error);
    m_errorLabel->setPalette(errorPalette);
}

} // namespace vantiro
