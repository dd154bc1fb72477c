/*
 * Builds the settings tab as one scrolling column of titled cards and keeps its language, cookie
 * and database path controls in step with what is stored. The constructor lays out the widgets in
 * a provisional state, colours them and queues load(), which reads the stored values and the path.
 * User changes go the other way: a click or toggle writes to the preferences at once. showState()
 * redraws the language marks and the path from the members, so a change to those members is
 * followed by a call to it. applyTheme() picks widgets by property or object name, which ties
 * those strings to the colouring code.
 */
#include "features/settings/settings_screen.h"

#include "core/i18n/tool_texts.h"
#include "features/settings/network_settings_section.h"
#include "features/settings/shortcut_list.h"

#include "core/i18n/cookie_texts.h"
#include "core/i18n/network_texts.h"
#include "core/i18n/history_texts.h"
#include "features/history/history_settings.h"
#include "core/preferences/preference_keys.h"
#include "core/preferences/preferences.h"
#include "core/errors/unhandled_error_handler.h"
#include "core/di/app_context.h"
#include "core/i18n/app_localizations.h"
#include "core/theme/app_theme.h"
#include "core/utils/app_info.h"
#include "data/database/database_manager.h"
#include "providers/preferences_provider.h"
#include "widgets/themed_icon.h"
#include "widgets/transient_message.h"

#include <QButtonGroup>
#include <QEvent>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QCheckBox>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QScrollArea>
#include <QVBoxLayout>

namespace vantiro {

namespace {

// These codes are both what is stored under the language key and what showState() compares
// against, so changing one would leave an already stored choice unmarked.
const QString kEnglish = QStringLiteral("en");
const QString kSpanish = QStringLiteral("es");
constexpr int kMargin = 16;
constexpr int kSectionTitlePixelSize = 14;
constexpr int kPathPixelSize = 12;
constexpr int kSmallPixelSize = 12;
constexpr int kInfoIconSize = 24;
// Button ids for the language group. They must not be -1, which QButtonGroup takes as a request to
// assign an id itself.
constexpr int kEnglishId = 0;
constexpr int kSpanishId = 1;

// A rounded card on the surface colour.
class Card final : public QWidget {
public:
    explicit Card(QWidget* parent) : QWidget(parent) {}

protected:
    // Reads the colours on each paint, so a theme change needs no update here, only a repaint.
    void paintEvent(QPaintEvent*) override {
        const ColorScheme& colors = AppTheme::current().colors();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        // A 1-pixel pen is centred on its path, so the half-pixel inset keeps the outline inside
        // the widget and sharp. A card 200 wide gets a shape from 0.5 to 199.5, and its right edge
        // then covers exactly the pixel from 199 to 200.
        shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
        painter.fillPath(shape, colors.surface);
        painter.setPen(QPen(colors.outlineVariant, 1));
        painter.drawPath(shape);
    }
};

QLabel* sectionHeader(const QString& text, const QString& objectName, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(objectName);
    // applyTheme() recognises a header by this property; without it the label would keep its
    // default text colour.
    label->setProperty("role", QStringLiteral("sectionHeader"));
    QFont font = label->font();
    font.setPixelSize(kSectionTitlePixelSize);
    font.setWeight(QFont::DemiBold);
    label->setFont(font);
    label->setContentsMargins(4, 8, 4, 8);
    return label;
}

QWidget* dividerLine(QWidget* parent) {
    auto* line = new QWidget(parent);
    line->setObjectName(QStringLiteral("languageDivider"));
    line->setFixedHeight(1);
    // A plain child QWidget does not paint its own background, so the line would be invisible
    // without this. The colour comes from the Window role that applyTheme() sets, found through
    // the object name above.
    line->setAutoFillBackground(true);
    return line;
}

QString toQString(std::string_view text) {
    // The length is passed on because a string_view need not end in a null character.
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

} // namespace

// The scope is kept by reference and used again by load() and the change handlers, so it must
// outlive this widget.
SettingsScreen::SettingsScreen(ProviderScope& scope, QWidget* parent, QString systemLocaleName)
    : QWidget(parent), m_scope(scope), m_systemLocaleName(std::move(systemLocaleName)) {
    setObjectName(QStringLiteral("settingsScreen"));
    const AppLocalizations& texts = AppLocalizations::current();

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("settingsScrollArea"));
    // The content follows the viewport's width, which lets the word-wrapped path break into lines
    // instead of needing the horizontal bar that is switched off below.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    outer->addWidget(scroll);

    auto* content = new QWidget(scroll);
    content->setObjectName(QStringLiteral("settingsContent"));
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
    column->setSpacing(0);

    // Language.
    column->addWidget(sectionHeader(texts.language(), QStringLiteral("languageHeaderLabel"), content));
    auto* languageCard = new Card(content);
    languageCard->setObjectName(QStringLiteral("languageCard"));
    auto* languageLayout = new QVBoxLayout(languageCard);
    languageLayout->setContentsMargins(16, 4, 16, 4);
    languageLayout->setSpacing(0);
    m_englishRadio = new QRadioButton(texts.english(), languageCard);
    m_englishRadio->setObjectName(QStringLiteral("englishRadioButton"));
    m_spanishRadio = new QRadioButton(texts.spanish(), languageCard);
    m_spanishRadio->setObjectName(QStringLiteral("spanishRadioButton"));
    m_languageGroup = new QButtonGroup(this);
    m_languageGroup->addButton(m_englishRadio, kEnglishId);
    m_languageGroup->addButton(m_spanishRadio, kSpanishId);
    for (QRadioButton* radio : {m_englishRadio, m_spanishRadio}) {
        radio->setMinimumHeight(44);
        radio->setCursor(Qt::PointingHandCursor);
    }
    languageLayout->addWidget(m_englishRadio);
    languageLayout->addWidget(dividerLine(languageCard));
    languageLayout->addWidget(m_spanishRadio);
    // idClicked fires for clicks but not for setChecked(), so the marks set by showState() never
    // come back here as a new choice to store.
    connect(m_languageGroup, &QButtonGroup::idClicked, this,
            [this](int id) { chooseLanguage(id == kSpanishId ? kSpanish : kEnglish); });
    column->addWidget(languageCard);
    column->addSpacing(24);

    // Database path.
    column->addWidget(sectionHeader(texts.databasePath(), QStringLiteral("databasePathHeaderLabel"), content));
    auto* pathCard = new Card(content);
    pathCard->setObjectName(QStringLiteral("databasePathCard"));
    auto* pathLayout = new QVBoxLayout(pathCard);
    pathLayout->setContentsMargins(16, 14, 16, 14);
    pathLayout->setSpacing(6);
    m_pathLabel = new QLabel(pathCard);
    m_pathLabel->setObjectName(QStringLiteral("databasePathLabel"));
    // Keeps characters such as < and & in a path literal; automatic format detection could take
    // them for markup.
    m_pathLabel->setTextFormat(Qt::PlainText);
    m_pathLabel->setWordWrap(true);
    // Selectable and copyable, never editable.
    m_pathLabel->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_pathLabel->setCursor(Qt::IBeamCursor);
    QFont pathFont = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    pathFont.setPixelSize(kPathPixelSize);
    m_pathLabel->setFont(pathFont);
    pathLayout->addWidget(m_pathLabel);
    auto* sqliteLabel = new QLabel(texts.sqliteDatabase(), pathCard);
    // applyTheme() looks for this object name to give the label its subdued colour.
    sqliteLabel->setObjectName(QStringLiteral("sqliteDatabaseLabel"));
    QFont smallFont = sqliteLabel->font();
    smallFont.setPixelSize(kSmallPixelSize);
    sqliteLabel->setFont(smallFont);
    pathLayout->addWidget(sqliteLabel);
    column->addWidget(pathCard);
    column->addSpacing(24);

    // Cookies.
    const CookieTexts& cookieTexts = CookieTexts::current();
    column->addWidget(sectionHeader(cookieTexts.title, QStringLiteral("cookiesHeaderLabel"), content));
    auto* cookiesCard = new Card(content);
    cookiesCard->setObjectName(QStringLiteral("cookiesCard"));
    auto* cookiesLayout = new QVBoxLayout(cookiesCard);
    cookiesLayout->setContentsMargins(16, 4, 16, 4);
    m_keepCookies = new QCheckBox(cookieTexts.keepCookies, cookiesCard);
    m_keepCookies->setObjectName(QStringLiteral("keepCookiesCheckBox"));
    m_keepCookies->setMinimumHeight(44);
    // Matches the default load() uses when nothing is stored. It is set before the signal is
    // connected, so building the screen writes no preference.
    m_keepCookies->setChecked(true);
    m_keepCookies->setCursor(Qt::PointingHandCursor);
    cookiesLayout->addWidget(m_keepCookies);
    connect(m_keepCookies, &QCheckBox::toggled, this, [this](bool keep) {
        // Qt does not support exceptions leaving a slot, so a failed write is reported here
        // instead of passing into the event loop.
        try {
            preferencesProvider(m_scope).setBool(PreferenceKeys::kKeepCookies, keep);
        } catch (...) {
            UnhandledErrorHandler::report(std::current_exception());
        }
    });
    column->addWidget(cookiesCard);
    column->addSpacing(24);

    // Network, of the active workspace.
    column->addWidget(sectionHeader(NetworkTexts::current().title, QStringLiteral("networkHeaderLabel"), content));
    auto* networkCard = new Card(content);
    networkCard->setObjectName(QStringLiteral("networkCard"));
    auto* networkLayout = new QVBoxLayout(networkCard);
    networkLayout->setContentsMargins(16, 12, 16, 12);
    // The section gets the scope itself; load() does not fill in its fields.
    networkLayout->addWidget(new NetworkSettingsSection(m_scope, networkCard));
    column->addWidget(networkCard);
    // History.
    column->addWidget(sectionHeader(HistoryTexts::current().title, QStringLiteral("historyHeaderLabel"), content));
    auto* historyCard = new Card(content);
    historyCard->setObjectName(QStringLiteral("historyCard"));
    auto* historyLayout = new QVBoxLayout(historyCard);
    historyLayout->setContentsMargins(16, 4, 16, 4);
    historyLayout->addWidget(new HistorySettings(m_scope, historyCard));
    column->addWidget(historyCard);
    column->addSpacing(24);

    // Keyboard shortcuts.
    column->addWidget(sectionHeader(ToolTexts::current().keyboardShortcuts, QStringLiteral("shortcutsHeaderLabel"), content));
    auto* shortcutsCard = new Card(content);
    shortcutsCard->setObjectName(QStringLiteral("shortcutsCard"));
    auto* shortcutsLayout = new QVBoxLayout(shortcutsCard);
    shortcutsLayout->setContentsMargins(0, 0, 0, 0);
    shortcutsLayout->addWidget(new ShortcutList(shortcutsCard));
    column->addWidget(shortcutsCard);
    column->addSpacing(24);

    // About.
    column->addWidget(sectionHeader(texts.about(), QStringLiteral("aboutHeaderLabel"), content));
    auto* aboutCard = new Card(content);
    aboutCard->setObjectName(QStringLiteral("aboutCard"));
    auto* aboutLayout = new QHBoxLayout(aboutCard);
    aboutLayout->setContentsMargins(16, 12, 16, 12);
    aboutLayout->setSpacing(16);
    m_infoIcon = new QLabel(aboutCard);
    m_infoIcon->setObjectName(QStringLiteral("infoIconLabel"));
    m_infoIcon->setFixedSize(kInfoIconSize, kInfoIconSize);
    aboutLayout->addWidget(m_infoIcon);
    // Created without a parent; addLayout() below hands it to the card's layout, which then owns
    // it.
    auto* aboutText = new QVBoxLayout();
    aboutText->setSpacing(2);
    auto* productLabel = new QLabel(texts.appTitle(), aboutCard);
    productLabel->setObjectName(QStringLiteral("productNameLabel"));
    QFont productFont = productLabel->font();
    productFont.setPixelSize(15);
    productFont.setWeight(QFont::DemiBold);
    productLabel->setFont(productFont);
    aboutText->addWidget(productLabel);
    auto* versionLabel = new QLabel(texts.versionLabel(toQString(kAppVersion)), aboutCard);
    versionLabel->setObjectName(QStringLiteral("versionLabel"));
    // Marks the label for the subdued colour in applyTheme().
    versionLabel->setProperty("muted", true);
    aboutText->addWidget(versionLabel);
    aboutLayout->addLayout(aboutText, 1);
    column->addWidget(aboutCard);
    // Takes up the spare height of a tall window, so the cards stay at the top and are not
    // stretched.
    column->addStretch(1);

    // The scroll area takes ownership here. The theme and state calls follow once the widgets
    // exist, because both use member pointers set above and applyTheme() searches the finished
    // tree.
    scroll->setWidget(content);
    applyTheme();
    showState();

    // Loading waits for the preferences store and the database path; until then English is marked and the
    // path reads "Loading...".
    QMetaObject::invokeMethod(this, &SettingsScreen::load, Qt::QueuedConnection);
}

// Runs from the event loop after construction. The store and the path are fetched before any
// member changes, so a failure in either is reported and leaves the provisional state, with
// isLoaded() still false.
void SettingsScreen::load() {
    try {
        Preferences& preferences = preferencesProvider(m_scope);
        const std::filesystem::path path = AppContext::instance().databaseManager().getDatabasePath();
        const std::optional<QString> stored = preferences.getString(PreferenceKeys::kLanguage);
        // Only the start of the locale name counts: "es_MX" gives "es", while "en_US" and "fr_FR"
        // both give "en". A stored code takes precedence over this, even one that is not offered.
        const QString fallback = m_systemLocaleName.startsWith(kSpanish) ? kSpanish : kEnglish;
        m_selectedLanguage = stored.value_or(fallback);
        // Without the blocker, restoring a stored "false" would emit toggled and write the value
        // just read back to the store. It lasts until the end of the try block.
        const QSignalBlocker quiet(m_keepCookies);
        m_keepCookies->setChecked(preferences.getBool(PreferenceKeys::kKeepCookies).value_or(true));
        // Going through UTF-16 keeps non-ASCII characters intact whatever the platform's narrow
        // encoding is.
        m_databasePath = QString::fromStdU16String(path.u16string());
        m_loaded = true;
        showState();
    } catch (...) {
        UnhandledErrorHandler::report(std::current_exception());
    }
}

void SettingsScreen::chooseLanguage(const QString& languageCode) {
    // The message speaks the language the interface runs in now; the choice applies from the next start.
    const AppLocalizations& running = AppLocalizations::current();
    try {
        // Stored before the member changes, so selectedLanguage() never reports a choice that
        // failed to be written.
        preferencesProvider(m_scope).setString(PreferenceKeys::kLanguage, languageCode);
    } catch (...) {
        UnhandledErrorHandler::report(std::current_exception());
        // The click has already moved the mark, so this puts it back on the language still held in
        // the member.
        showState();
        return;
    }
    m_selectedLanguage = languageCode;
    showState();
    TransientMessage::show(this, running.languageChanged());
}

void SettingsScreen::showState() {
    // A stored code other than the two offered marks neither choice.
    m_languageGroup->setExclusive(false);
    // An exclusive group refuses to uncheck its checked button, hence the switch-off around these
    // two calls. With "fr" stored both comparisons are false and both buttons end up clear.
    m_englishRadio->setChecked(m_selectedLanguage == kEnglish);
    m_spanishRadio->setChecked(m_selectedLanguage == kSpanish);
    m_languageGroup->setExclusive(true);
    // An empty path stands for "not loaded yet".
    m_pathLabel->setText(m_databasePath.isEmpty() ? AppLocalizations::current().loading() : m_databasePath);
}

void SettingsScreen::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // Setting palettes in applyTheme() raises palette changes, not style changes, so this does not
    // call itself again.
    if (event->type() == QEvent::StyleChange) {
        applyTheme();
    }
}

void SettingsScreen::applyTheme() {
    const ColorScheme& colors = AppTheme::current().colors();
    // The search covers all descendants, including labels inside the embedded sections: those with
    // a matching property are recoloured too, and the rest are skipped.
    for (QLabel* header : findChildren<QLabel*>()) {
        QPalette palette = header->palette();
        if (header->property("role").toString() == u"sectionHeader") {
            palette.setColor(QPalette::WindowText, colors.primary);
        } else if (header->property("muted").toBool() || header->objectName() == u"sqliteDatabaseLabel") {
            palette.setColor(QPalette::WindowText, colors.onSurfaceVariant);
        } else {
            continue;
        }
        header->setPalette(palette);
    }
    for (QWidget* line : findChildren<QWidget*>(QStringLiteral("languageDivider"))) {
        QPalette palette = line->palette();
        palette.setColor(QPalette::Window, colors.divider);
        line->setPalette(palette);
    }
    // The icon's colour is fixed in its pixels, so a palette cannot change it and it is drawn anew
    // for each theme, at the screen's pixel ratio to stay sharp.
    m_infoIcon->setPixmap(
        ThemedIcon::pixmap(QStringLiteral("info"), colors.primary, kInfoIconSize, devicePixelRatioF()));
}

} // namespace vantiro
