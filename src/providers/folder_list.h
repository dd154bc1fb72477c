#pragma once

#include "domain/entities/folder.h"
#include "providers/async_holder.h"
#include "providers/provider.h"

#include <QString>

#include <vector>

namespace vantiro {

/// The folders of one collection, in their stored order.
class FolderList final : public AsyncHolder<std::vector<Folder>> {
public:
    explicit FolderList(QString collectionId);

    [[nodiscard]] const QString& collectionId() const { return m_collectionId; }

protected:
    std::vector<Folder> load() override;

private:
    QString m_collectionId;
};

/// One FolderList per collection id. Folders are written through the folder repository, after which
/// the writer invalidates the collection's member.
extern const Family<FolderList> folderListProvider;

} // namespace vantiro
