#pragma once

#include "providers/collection_list.h"
#include "providers/folder_list.h"
#include "providers/request_list.h"
#include "providers/subscription.h"

#include <QLabel>
#include <QString>
#include <QStringList>

namespace vantiro {

class AppTheme;
class ProviderScope;

// Where a request lives, above its URL bar: "Collection › Folder › Sub" in small quiet text. Each part
// is a link that reveals that row in the sidebar. It follows renames and moves of what it names.
class RequestPathBar final : public QLabel {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RequestPathBar)

public:
    RequestPathBar(ProviderScope& scope, QString workspaceId, QString requestId, QWidget* parent = nullptr);
    ~RequestPathBar() override;

    // The names shown, from the collection down to the request's folder.
    [[nodiscard]] const QStringList& parts() const { return m_names; }
    // Same as a click on part `index` of parts().
    void revealPart(int index);

protected:
    void changeEvent(QEvent* event) override;

private:
    void reload();
    void render();

    ProviderScope& m_scope;
    QString m_workspaceId;
    QString m_requestId;
    QString m_collectionId;
    QStringList m_ids; // the collection's, then each folder's
    QStringList m_names;
    Subscription<CollectionList> m_collections;
    Subscription<FolderList> m_folders;
    Subscription<RequestList> m_requests;
    const AppTheme* m_appliedTheme = nullptr;
};

} // namespace vantiro
