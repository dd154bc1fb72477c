/*
 * Finds a request of the workspace from typed words. popUp() starts watching the outline,
 * rebuildEntries() flattens it into paths and URLs ready for matching, and search() ranks those
 * into the list; an outline change repeats the last two steps with the text as typed. m_narrowings
 * stacks the results of ever longer texts as indices into m_entries, so both must be cleared
 * together. The list takes no focus: eventFilter() turns the field's arrow keys, Enter and Escape
 * into list moves, a choice or a close.
 */
#include "widgets/quick_open_popup.h"

#include "core/i18n/app_localizations.h"
#include "core/theme/app_theme.h"
#include "providers/provider_scope.h"
#include "widgets/fuzzy_match.h"

#include <QHash>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace vantiro {

namespace {

constexpr int kWidth = 560;
constexpr int kHeight = 380;
constexpr int kTopOffset = 56;
const QString kPathSeparator = QStringLiteral(" / ");

QString toQString(const std::string& text) {
    return QString::fromStdString(text);
}

} // namespace

QuickOpenPopup::QuickOpenPopup(ProviderScope& scope, QString workspaceId,
                               std::function<QString(const QString&)> collectionName, QWidget* parent)
    : QFrame(parent, Qt::Popup), m_scope(scope), m_workspaceId(std::move(workspaceId)),
      m_collectionName(std::move(collectionName)) {
    setObjectName(QStringLiteral("quickOpenPopup"));
    setFrameShape(QFrame::StyledPanel);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(6);
    m_field = new QLineEdit(this);
    m_field->setObjectName(QStringLiteral("quickOpenLineEdit"));
    m_field->setPlaceholderText(AppLocalizations::current().goToRequest());
    layout->addWidget(m_field);
    m_results = new QListWidget(this);
    m_results->setObjectName(QStringLiteral("quickOpenListWidget"));
    m_results->setFocusPolicy(Qt::NoFocus);
    m_results->setUniformItemSizes(true);
    layout->addWidget(m_results, 1);
    const ColorScheme& colors = AppTheme::current().colors();
    // Style sheets write the "::" of a namespace as "--". Naming the class keeps the border off
    // the field and the list inside.
    setStyleSheet(QStringLiteral("vantiro--QuickOpenPopup { background-color: %1; border: 1px solid %2; "
                                 "border-radius: 8px; }")
                      .arg(AppTheme::css(colors.surface), AppTheme::css(colors.outlineVariant)));

    connect(m_field, &QLineEdit::textChanged, this, &QuickOpenPopup::search);
    connect(m_results, &QListWidget::itemActivated, this, &QuickOpenPopup::chooseCurrent);
    m_field->installEventFilter(this);
}

QuickOpenPopup::~QuickOpenPopup() {
    // Members are destroyed in reverse order, so m_entries and m_narrowings would go before
    // m_outline; ending the watch first keeps its callback from reaching them.
    m_outline.reset();
}

void QuickOpenPopup::popUp(QWidget* window) {
    m_outline = m_scope.watch(workspaceOutlineProvider(m_workspaceId), [this] {
        rebuildEntries();
        search();
    });
    // A fresh look at the workspace each time it opens.
    m_scope.invalidate(workspaceOutlineProvider(m_workspaceId));
    // Fills the list at once from whatever the outline already holds; with no value yet the
    // entries stay empty until the watch calls back.
    rebuildEntries();
    m_field->clear();
    // Needed although textChanged also runs it: clearing a field that is already empty emits
    // nothing, and the new entries would not be listed.
    search();
    // Leaves 40 pixels of the window free but stays between 200 and 560: a window 500 wide gives
    // 460, one 220 wide gives 200.
    const int width = std::min(kWidth, std::max(200, window->width() - 40));
    resize(width, kHeight);
    move(window->mapToGlobal(QPoint((window->width() - width) / 2, kTopOffset)));
    show();
    raise();
    activateWindow();
    m_field->setFocus(Qt::PopupFocusReason);
}

void QuickOpenPopup::rebuildEntries() {
    m_entries.clear();
    m_narrowings.clear();
    const WorkspaceOutlineData* outline = m_outline ? m_outline->state().shownValue() : nullptr;
    if (outline == nullptr) {
        return;
    }
    struct FolderInfo {
        QString name;
        QString parentId;
    };
    QHash<QString, FolderInfo> folders;
    for (const Folder& folder : outline->folders) {
        folders.insert(toQString(folder.id),
                       {toQString(folder.name), folder.parentFolderId ? toQString(*folder.parentFolderId) : QString()});
    }
    QHash<QString, QString> folderPaths; // each folder's " / "-joined path, worked out once
    const auto folderPath = [&](const QString& folderId) {
        if (const auto known = folderPaths.constFind(folderId); known != folderPaths.constEnd()) {
            return known.value();
        }
        QStringList names;
        QStringList seen;
        // Climbs from the folder to its root, putting each name in front, so C inside B inside A
        // gives "A / B / C". It stops at a missing parent, at a folder the outline lacks, and at
        // an id already seen, so a cycle of parents cannot loop forever.
        for (QString id = folderId; !id.isEmpty() && folders.contains(id) && !seen.contains(id);
             id = folders.value(id).parentId) {
            seen << id;
            names.prepend(folders.value(id).name);
        }
        const QString path = names.join(kPathSeparator);
        folderPaths.insert(folderId, path);
        return path;
    };
    m_entries.reserve(static_cast<qsizetype>(outline->requests.size()));
    for (const RequestSummary& request : outline->requests) {
        QString path = m_collectionName(toQString(request.collectionId));
        if (request.folderId) {
            const QString folders = folderPath(toQString(*request.folderId));
            // A folder the outline lacks gives an empty path; the separator is then left out and
            // the entry reads "Collection / Name".
            if (!folders.isEmpty()) {
                path += kPathSeparator + folders;
            }
        }
        const QString name = toQString(request.name);
        path += kPathSeparator + name;
        // Path and URL are prepared once per entry here, so a keystroke only has to prepare the
        // typed words.
        m_entries.push_back({toQString(request.id), name, FuzzyMatch::Prepared(std::move(path)),
                             FuzzyMatch::Prepared(toQString(request.url)),
                             request.method.empty() ? QStringLiteral("GET") : toQString(request.method)});
    }
}

void QuickOpenPopup::search() {
    const QString text = m_field->text();
    // Only texts this one extends can narrow it: every word of a longer text needs what its shorter
    // form needed, so whatever the longer one matches, the shorter one matched too.
    while (!m_narrowings.empty() && !text.startsWith(m_narrowings.back().text)) {
        m_narrowings.pop_back();
    }
    // From an empty field, typing "u", "us", "use" stacks three results above that of the empty
    // text. Going back to "us" drops "use" and reuses the stored result; changing to "ab" drops
    // down to the empty text, which matched every entry.
    if (m_narrowings.empty() || m_narrowings.back().text != text) {
        std::vector<FuzzyMatch::Prepared> words;
        for (const QString& word : text.split(u' ', Qt::SkipEmptyParts)) {
            words.emplace_back(word);
        }
        const auto rank = [&](qsizetype i, std::vector<Ranked>& into) {
            const Entry& entry = m_entries[i];
            int total = 0;
            for (const FuzzyMatch::Prepared& word : words) {
                // Each word must match the path or the URL, or the entry drops out, but different
                // words may match in different ones. The better score counts: 10 by path and 4 by
                // URL adds 10.
                const std::optional<int> byPath = FuzzyMatch::score(word, entry.path);
                const std::optional<int> byUrl = FuzzyMatch::score(word, entry.url);
                if (!byPath && !byUrl) {
                    return;
                }
                total += std::max(byPath.value_or(0), byUrl.value_or(0));
            }
            into.push_back({total, i});
        };
        std::vector<Ranked> ranked;
        if (m_narrowings.empty()) {
            ranked.reserve(static_cast<std::size_t>(m_entries.size()));
            for (qsizetype i = 0; i < m_entries.size(); ++i) {
                rank(i, ranked);
            }
        } else {
            // This reference must not be used after the push_back below, which can move the
            // vector's storage.
            const std::vector<Ranked>& wider = m_narrowings.back().ranked;
            ranked.reserve(wider.size());
            for (const Ranked& candidate : wider) {
                rank(candidate.entry, ranked);
            }
        }
        m_narrowings.push_back({text, std::move(ranked)});
    }
    // Sorting in place keeps the same set, which is all that narrowing needs.
    std::vector<Ranked>& ranked = m_narrowings.back().ranked;
    // Equal scores fall back to the path's order; with no words typed every score is 0, so the
    // list is sorted by path alone.
    const auto better = [this](const Ranked& a, const Ranked& b) {
        if (a.score != b.score) {
            return a.score > b.score;
        }
        return m_entries[a.entry].path.text() < m_entries[b.entry].path.text();
    };
    const auto shown = std::min<std::size_t>(ranked.size(), kMaxResults);
    // Orders only the rows to be shown: of 2000 matches the best 50 are sorted, and the other 1950
    // stay in the vector because a longer text may still rank them higher.
    std::partial_sort(ranked.begin(), ranked.begin() + static_cast<std::ptrdiff_t>(shown), ranked.end(), better);

    m_results->clear();
    for (std::size_t i = 0; i < shown; ++i) {
        const Entry& entry = m_entries[ranked[i].entry];
        auto* item = new QListWidgetItem(entry.method + QStringLiteral("  ") + entry.path.text(), m_results);
        item->setData(Qt::UserRole, entry.id);
        item->setData(Qt::UserRole + 1, entry.name);
        item->setToolTip(entry.url.text());
    }
    if (m_results->count() > 0) {
        // Makes the best match current, so Enter opens it without an arrow key.
        m_results->setCurrentRow(0);
    }
}

void QuickOpenPopup::chooseCurrent() {
    const QListWidgetItem* item = m_results->currentItem();
    if (item == nullptr) {
        return;
    }
    // The item lives only until the list is next cleared, so its data is copied out first. The
    // signal goes last, once the popup is closed and its watch dropped.
    const QString id = item->data(Qt::UserRole).toString();
    const QString name = item->data(Qt::UserRole + 1).toString();
    close();
    m_outline.reset();
    emit requestChosen(id, name);
}

bool QuickOpenPopup::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_field && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const int rows = m_results->count();
        switch (key->key()) {
        case Qt::Key_Down:
        case Qt::Key_Up:
            if (rows > 0) {
                const int step = key->key() == Qt::Key_Down ? 1 : -1;
                // Adding rows keeps the remainder from going negative: with 5 rows, Up from row 0
                // gives 4 and Down from row 4 gives 0. The check above avoids dividing by zero on
                // an empty list.
                m_results->setCurrentRow((m_results->currentRow() + step + rows) % rows);
            }
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            chooseCurrent();
            return true;
        case Qt::Key_Escape:
            close();
            // Drops the watch so that outline changes do not rebuild the list of a closed popup;
            // popUp() starts a new one.
            m_outline.reset();
            return true;
        default:
            break;
        }
    }
    return QFrame::eventFilter(watched, event);
}

} // namespace vantiro
