/*
 * Shows a workspace's cookies as a tree grouped by domain and lets the user add, edit and remove
 * them. The jar is the one source of truth: tree rows hold only a cookie's domain, path and name,
 * and selectedCookie looks the rest up in the jar. Each edit follows the same path, changing the
 * jar, then writing it through store, then rebuilding the tree with reload. The edit dialog checks
 * its fields before it closes and hands back a finished cookie, which openEditor passes to put.
 */
#include "features/cookies/cookies_dialog.h"

#include "core/i18n/cookie_texts.h"
#include "core/theme/app_theme.h"
#include "execution/workspace_cookies.h"
#include "services/cookie_jar.h"
#include "widgets/confirm_dialog.h"

#include <QCheckBox>
#include <QDateTime>
#include <QDateTimeEdit>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <map>
#include <tuple>

namespace vantiro {

namespace {

// Where each row's cookie is kept: the domain row holds only its domain.
constexpr int kDomainRole = Qt::UserRole;
constexpr int kPathRole = Qt::UserRole + 1;
constexpr int kNameRole = Qt::UserRole + 2;
// Set on cookie rows only. A domain row has no data under this role, which reads as false, and
// that is how selectedCookie tells the two kinds apart.
constexpr int kIsCookieRole = Qt::UserRole + 3;

constexpr int kValueColumnWidth = 220;

QString qs(const std::string& text) {
    return QString::fromStdString(text);
}

// A cookie with no flag set gives an empty text; one with secure and httpOnly gives both labels
// with a comma between them.
QString flagsOf(const Cookie& cookie) {
    const CookieTexts& texts = CookieTexts::current();
    QStringList flags;
    if (cookie.secure) {
        flags << texts.secure;
    }
    if (cookie.httpOnly) {
        flags << texts.httpOnly;
    }
    if (cookie.includeSubdomains) {
        flags << texts.subdomains;
    }
    return flags.join(QStringLiteral(", "));
}

// An expiry of 0 marks a session cookie. Other values are seconds since the epoch, shown in local
// time in the same format the edit dialog uses.
QString expiryOf(const Cookie& cookie) {
    if (cookie.expires == 0) {
        return CookieTexts::current().session;
    }
    return QDateTime::fromSecsSinceEpoch(cookie.expires).toString(QStringLiteral("yyyy-MM-dd HH:mm"));
}

// What the Netscape cookie file (tab-separated, one cookie a line) and the Cookie header cannot carry.
bool validName(const QString& name) {
    // The equals sign is barred from names but not from values: name "a=b" with value "c" would be
    // sent as "a=b=c" and read back as name "a" with value "b=c".
    static const QString forbidden = QStringLiteral(" \t\r\n=;");
    return !name.isEmpty() && std::none_of(name.begin(), name.end(), [](QChar c) { return forbidden.contains(c); });
}

// Accepts an empty value, spaces and equals signs. The domain and path fields are checked with
// this too, and add their own test for spaces.
bool validValue(const QString& value) {
    static const QString forbidden = QStringLiteral("\t\r\n;");
    return std::none_of(value.begin(), value.end(), [](QChar c) { return forbidden.contains(c); });
}

} // namespace

// Builds the widgets first and fetches the jar last, because reload needs the tree, the stack and
// the buttons as well as a jar.
CookiesDialog::CookiesDialog(WorkspaceCookies& cookies, std::string workspaceId, QWidget* parent)
    : QDialog(parent), m_cookies(cookies), m_workspaceId(std::move(workspaceId)) {
    const CookieTexts& texts = CookieTexts::current();
    setObjectName(QStringLiteral("cookiesDialog"));
    setWindowTitle(texts.title);
    resize(760, 460);

    auto* layout = new QVBoxLayout(this);
    auto* explanation = new QLabel(texts.explanation, this);
    explanation->setWordWrap(true);
    explanation->setObjectName(QStringLiteral("cookiesExplanation"));
    layout->addWidget(explanation);

    // Page 0 is the tree and page 1 the label for an empty jar; reload picks the page by index, so
    // the order of the addWidget calls matters.
    m_stack = new QStackedWidget(this);
    m_tree = new QTreeWidget(m_stack);
    m_tree->setObjectName(QStringLiteral("cookiesTree"));
    m_tree->setColumnCount(5);
    m_tree->setHeaderLabels({texts.name, texts.value, texts.path, texts.expires, texts.flags});
    m_tree->setUniformRowHeights(true);
    m_tree->setAlternatingRowColors(true);
    m_tree->setTextElideMode(Qt::ElideMiddle);
    m_tree->header()->setStretchLastSection(true);
    m_tree->setColumnWidth(0, 200);
    m_tree->setColumnWidth(1, kValueColumnWidth);
    connect(m_tree, &QTreeWidget::itemSelectionChanged, this, &CookiesDialog::updateButtons);
    // A double click on a domain row finds no cookie and does nothing. Without this test it would
    // open an empty editor, since openEditor takes a missing cookie to mean adding one.
    connect(m_tree, &QTreeWidget::itemDoubleClicked, this, [this] {
        if (const std::optional<Cookie> chosen = selectedCookie()) {
            openEditor(chosen);
        }
    });
    m_stack->addWidget(m_tree);
    auto* empty = new QLabel(texts.empty, m_stack);
    empty->setObjectName(QStringLiteral("cookiesEmptyLabel"));
    empty->setAlignment(Qt::AlignCenter);
    empty->setWordWrap(true);
    m_stack->addWidget(empty);
    layout->addWidget(m_stack, 1);

    m_errorLabel = new QLabel(this);
    m_errorLabel->setObjectName(QStringLiteral("cookiesErrorLabel"));
    m_errorLabel->setWordWrap(true);
    m_errorLabel->setStyleSheet(QStringLiteral("color: %1;").arg(AppTheme::current().colors().error.name()));
    m_errorLabel->hide();
    layout->addWidget(m_errorLabel);

    auto* buttons = new QHBoxLayout();
    // Also appends the button to the row, so the order of the calls is the order on screen.
    const auto button = [this, buttons](const QString& text, const char* name) {
        auto* created = new QPushButton(text, this);
        created->setObjectName(QLatin1String(name));
        // Push buttons in a dialog are auto-default unless told otherwise, and Enter could then
        // press one of them.
        created->setAutoDefault(false);
        buttons->addWidget(created);
        return created;
    };
    connect(button(texts.add, "addCookieButton"), &QPushButton::clicked, this, [this] { openEditor(std::nullopt); });
    m_editButton = button(texts.edit, "editCookieButton");
    connect(m_editButton, &QPushButton::clicked, this, [this] { openEditor(selectedCookie()); });
    m_removeButton = button(texts.remove, "removeCookieButton");
    connect(m_removeButton, &QPushButton::clicked, this, &CookiesDialog::removeSelected);
    m_removeAllButton = button(texts.removeAll, "removeAllCookiesButton");
    connect(m_removeAllButton, &QPushButton::clicked, this, [this] {
        const CookieTexts& t = CookieTexts::current();
        // The number of cookies in the question is read from the jar at the click, not when the
        // dialog was built.
        ConfirmDialog confirm({t.removeAll, t.removeAllQuestion.arg(m_jar->cookies().size()), t.cancel, t.removeAll},
                              this);
        // The removal hangs on this handler; the result of exec is not looked at.
        confirm.setConfirmHandler([this] { removeAll(); });
        confirm.exec();
    });
    // Takes up the free width, which pushes the close button to the far end of the row.
    buttons->addStretch(1);
    QPushButton* close = button(texts.close, "closeCookiesButton");
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    layout->addLayout(buttons);

    try {
        m_jar = m_cookies.jar(m_workspaceId);
    } catch (const std::exception& e) {
        // An empty jar stands in, so reload and the button handlers need no null check.
        m_jar = std::make_shared<CookieJar>();
        m_errorLabel->setText(texts.storeFailed.arg(QString::fromUtf8(e.what())));
        m_errorLabel->show();
    }
    reload();
}

void CookiesDialog::reload() {
    const CookieTexts& texts = CookieTexts::current();
    // Keep the choice across the reload.
    const std::optional<Cookie> chosen = selectedCookie();
    QString chosenDomain;
    // Remembered for cookie rows too. After a cookie is removed its row is still current but the
    // jar no longer has it, so chosen is empty and the domain row is selected instead, if that
    // domain has cookies left.
    if (QTreeWidgetItem* item = m_tree->currentItem()) {
        chosenDomain = item->data(0, kDomainRole).toString();
    }
    // Deletes all the items, so whatever is needed from the old rows has to be read before this.
    m_tree->clear();
    // The map keeps the domains in sorted order, which becomes the order of the top-level rows.
    std::map<std::string, std::vector<Cookie>> byDomain;
    for (Cookie& cookie : m_jar->cookies()) {
        byDomain[cookie.domain].push_back(std::move(cookie));
    }
    QFont bold = m_tree->font();
    bold.setBold(true);
    for (auto& [domain, cookies] : byDomain) {
        // Cookies of one name can differ by path, so the path breaks the tie: "sid" at "/" comes
        // before "sid" at "/api".
        std::sort(cookies.begin(), cookies.end(), [](const Cookie& a, const Cookie& b) {
            return std::tie(a.name, a.path) < std::tie(b.name, b.path);
        });
        auto* domainItem = new QTreeWidgetItem(m_tree);
        domainItem->setText(0, qs(domain));
        domainItem->setFont(0, bold);
        domainItem->setText(1, cookies.size() == 1 ? texts.countOne : texts.countMany.arg(cookies.size()));
        domainItem->setData(0, kDomainRole, qs(domain));
        for (const Cookie& cookie : cookies) {
            auto* item = new QTreeWidgetItem(domainItem);
            item->setText(0, qs(cookie.name));
            item->setText(1, qs(cookie.value));
            // The column has a limited width and long texts are elided in the middle, so the
            // tooltip carries the whole value.
            item->setToolTip(1, qs(cookie.value));
            item->setText(2, qs(cookie.path));
            item->setText(3, expiryOf(cookie));
            item->setText(4, flagsOf(cookie));
            // Domain, path and name together identify a cookie; selectedCookie reads these three
            // back to find it in the jar.
            item->setData(0, kDomainRole, qs(cookie.domain));
            item->setData(0, kPathRole, qs(cookie.path));
            item->setData(0, kNameRole, qs(cookie.name));
            item->setData(0, kIsCookieRole, true);
            // Compared by key and not by value, so a cookie whose value was just edited stays
            // selected.
            if (chosen && chosen->domain == cookie.domain && chosen->path == cookie.path && chosen->name == cookie.name) {
                m_tree->setCurrentItem(item);
            }
        }
        domainItem->setExpanded(true);
        if (!chosen && chosenDomain == qs(domain)) {
            m_tree->setCurrentItem(domainItem);
        }
    }
    m_stack->setCurrentIndex(byDomain.empty() ? 1 : 0);
    // Called directly because the rebuild may end without a selection, as with an empty jar, and
    // the buttons still have to match.
    updateButtons();
}

// Returns the cookie as the jar has it now, not as it was when the row was made. Empty when no row
// is current, when the row is a domain, or when the cookie has since left the jar.
std::optional<Cookie> CookiesDialog::selectedCookie() const {
    const QTreeWidgetItem* item = m_tree->currentItem();
    if (item == nullptr || !item->data(0, kIsCookieRole).toBool()) {
        return std::nullopt;
    }
    const std::string domain = item->data(0, kDomainRole).toString().toStdString();
    const std::string path = item->data(0, kPathRole).toString().toStdString();
    const std::string name = item->data(0, kNameRole).toString().toStdString();
    for (const Cookie& cookie : m_jar->cookies()) {
        if (cookie.domain == domain && cookie.path == path && cookie.name == name) {
            return cookie;
        }
    }
    return std::nullopt;
}

// Renaming "sid" to "token" changes the key, so the old cookie is removed first; otherwise both
// would stay in the jar. With the key unchanged, the new version just goes to add.
void CookiesDialog::put(const Cookie& cookie, const std::optional<Cookie>& replacing) {
    if (replacing && (replacing->domain != cookie.domain || replacing->path != cookie.path ||
                      replacing->name != cookie.name)) {
        m_jar->remove(replacing->domain, replacing->path, replacing->name);
    }
    m_jar->add(cookie);
    store();
    reload();
}

void CookiesDialog::removeSelected() {
    const QTreeWidgetItem* item = m_tree->currentItem();
    if (item == nullptr) {
        return;
    }
    // On a domain row there is no single cookie, so the whole domain is removed. The item is read
    // before reload, which deletes it.
    if (const std::optional<Cookie> cookie = selectedCookie()) {
        m_jar->remove(cookie->domain, cookie->path, cookie->name);
    } else {
        m_jar->removeDomain(item->data(0, kDomainRole).toString().toStdString());
    }
    store();
    reload();
}

void CookiesDialog::removeAll() {
    // Empties the jar in place instead of replacing it, since sends share the same object.
    m_jar->clear();
    store();
    reload();
}

// Catches what the write throws so that callers can go on to reload either way. A call that ends
// without an exception hides an earlier message, even if there was nothing to write.
void CookiesDialog::store() {
    try {
        m_cookies.store(m_workspaceId);
        m_errorLabel->hide();
    } catch (const std::exception& e) {
        // The jar the sends use has the change; only the copy in the file is behind.
        m_errorLabel->setText(CookieTexts::current().storeFailed.arg(QString::fromUtf8(e.what())));
        m_errorLabel->show();
    }
}

// Editing needs a cookie row, removing works on a domain row as well, and removing all needs at
// least one domain in the tree.
void CookiesDialog::updateButtons() {
    const QTreeWidgetItem* item = m_tree->currentItem();
    m_editButton->setEnabled(selectedCookie().has_value());
    m_removeButton->setEnabled(item != nullptr);
    m_removeAllButton->setEnabled(m_tree->topLevelItemCount() > 0);
}

// An empty argument means adding. The same argument goes on to put as the cookie being replaced,
// so a changed domain, path or name does not leave the old one behind.
void CookiesDialog::openEditor(const std::optional<Cookie>& existing) {
    CookieEditDialog editor(existing, this);
    if (editor.exec() == QDialog::Accepted) {
        // Reads the fields again after the dialog has closed; confirm let it close only once they
        // passed the same checks.
        if (const std::optional<Cookie> cookie = editor.cookie()) {
            put(*cookie, existing);
        }
    }
}

CookieEditDialog::CookieEditDialog(const std::optional<Cookie>& existing, QWidget* parent) : QDialog(parent) {
    const CookieTexts& texts = CookieTexts::current();
    setObjectName(QStringLiteral("cookieEditDialog"));
    setWindowTitle(existing ? texts.editTitle : texts.addTitle);
    // Adding starts from a default Cookie, so one path fills the form in both cases.
    const Cookie shown = existing.value_or(Cookie{});

    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout();
    // Adds the row to the form as well, so the calls below set the order of the fields.
    const auto field = [this, form](const QString& label, const std::string& text, const char* name) {
        auto* edit = new QLineEdit(QString::fromStdString(text), this);
        edit->setObjectName(QLatin1String(name));
        edit->setMinimumWidth(320);
        form->addRow(label, edit);
        return edit;
    };
    m_domain = field(texts.domain, shown.domain, "cookieDomainField");
    m_path = field(texts.path, shown.path, "cookiePathField");
    m_name = field(texts.name, shown.name, "cookieNameField");
    m_value = field(texts.value, shown.value, "cookieValueField");
    m_session = new QCheckBox(texts.sessionCookie, this);
    m_session->setObjectName(QStringLiteral("cookieSessionCheck"));
    m_session->setChecked(shown.expires == 0);
    m_expires = new QDateTimeEdit(this);
    m_expires->setObjectName(QStringLiteral("cookieExpiresField"));
    m_expires->setCalendarPopup(true);
    m_expires->setDisplayFormat(QStringLiteral("yyyy-MM-dd HH:mm"));
    // A session cookie has no date to show, so the field starts 30 days ahead and clearing the box
    // offers a date in the future.
    m_expires->setDateTime(shown.expires == 0 ? QDateTime::currentDateTime().addDays(30)
                                              : QDateTime::fromSecsSinceEpoch(shown.expires));
    // Set by hand because the box got its state before the toggled signal was connected, so no
    // signal will do it for the first display.
    m_expires->setEnabled(shown.expires != 0);
    connect(m_session, &QCheckBox::toggled, m_expires, [this](bool session) { m_expires->setEnabled(!session); });
    form->addRow(texts.expires, m_session);
    form->addRow(QString(), m_expires);
    m_secure = new QCheckBox(texts.secure, this);
    m_secure->setChecked(shown.secure);
    m_httpOnly = new QCheckBox(texts.httpOnly, this);
    m_httpOnly->setChecked(shown.httpOnly);
    m_subdomains = new QCheckBox(texts.subdomains, this);
    m_subdomains->setChecked(shown.includeSubdomains);
    auto* flags = new QHBoxLayout();
    flags->addWidget(m_secure);
    flags->addWidget(m_httpOnly);
    flags->addWidget(m_subdomains);
    flags->addStretch(1);
    form->addRow(texts.flags, flags);
    layout->addLayout(form);

    m_errorLabel = new QLabel(this);
    m_errorLabel->setObjectName(QStringLiteral("cookieEditErrorLabel"));
    m_errorLabel->setWordWrap(true);
    m_errorLabel->setStyleSheet(QStringLiteral("color: %1;").arg(AppTheme::current().colors().error.name()));
    m_errorLabel->hide();
    layout->addWidget(m_errorLabel);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* save = buttons->addButton(texts.save, QDialogButtonBox::AcceptRole);
    save->setObjectName(QStringLiteral("saveCookieButton"));
    // Enter in a text field then saves.
    save->setDefault(true);
    buttons->addButton(texts.cancel, QDialogButtonBox::RejectRole);
    // Goes to confirm and not straight to accept, so that invalid input keeps the dialog open.
    connect(buttons, &QDialogButtonBox::accepted, this, &CookieEditDialog::confirm);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

// Builds a cookie from the fields, or returns nothing at the first field that fails and puts the
// reason in error when the caller gave one. The fields themselves are left as typed; the tidied
// text goes only into the result.
std::optional<Cookie> CookieEditDialog::cookie(QString* error) const {
    const CookieTexts& texts = CookieTexts::current();
    const auto fail = [error](const QString& why) {
        if (error != nullptr) {
            *error = why;
        }
        return std::nullopt;
    };
    // Brings the domain to one form: " .Example.COM " becomes "example.com". Whether subdomains
    // are included is held by the checkbox, not by a leading dot. A lone "." ends up empty and is
    // refused below.
    QString domain = m_domain->text().trimmed().toLower();
    while (domain.startsWith(u'.')) {
        domain.remove(0, 1);
    }
    if (domain.isEmpty() || !validValue(domain) || domain.contains(u' ')) {
        return fail(texts.domainRequired);
    }
    // Outer spaces are dropped before the check, so " sid " passes as "sid" while "my sid" is
    // refused.
    const QString name = m_name->text().trimmed();
    if (!validName(name)) {
        return fail(texts.nameInvalid);
    }
    // Not trimmed, unlike the other fields: spaces around a value are kept as part of it.
    if (!validValue(m_value->text())) {
        return fail(texts.valueInvalid);
    }
    QString path = m_path->text().trimmed();
    if (!validValue(path) || path.contains(u' ')) {
        return fail(texts.valueInvalid);
    }
    // Gives the path its leading slash: "api" becomes "/api" and an empty field becomes "/".
    if (!path.startsWith(u'/')) {
        path.prepend(u'/');
    }
    Cookie cookie;
    cookie.domain = domain.toStdString();
    cookie.path = path.toStdString();
    cookie.name = name.toStdString();
    cookie.value = m_value->text().toStdString();
    // The reverse of how the constructor fills the form: a ticked box gives 0 whatever the
    // disabled date field holds.
    cookie.expires = m_session->isChecked() ? 0 : m_expires->dateTime().toSecsSinceEpoch();
    cookie.secure = m_secure->isChecked();
    cookie.httpOnly = m_httpOnly->isChecked();
    cookie.includeSubdomains = m_subdomains->isChecked();
    return cookie;
}

void CookieEditDialog::confirm() {
    QString error;
    // Called only for the check and its message; the cookie is dropped here and openEditor asks
    // for it again after the dialog closes.
    if (!cookie(&error)) {
        m_errorLabel->setText(error);
        m_errorLabel->show();
        return;
    }
    accept();
}

} // namespace vantiro
