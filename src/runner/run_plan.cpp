/*
 * Narrows a run's list of requests to chosen folders and answers simple questions about that list.
 */
#include "runner/run_plan.h"

#include <algorithm>
#include <set>
#include <stdexcept>

namespace vantiro {

// Names are first resolved to ids, and folders sharing a name are all chosen. Items are erased
// only after every name was found, so a throw leaves the plan as it was. Requests at the root have
// no folder ids and are dropped; a chosen folder without requests leaves the list empty.
void RunPlan::keepFolders(const std::vector<std::string>& names) {
    if (names.empty()) {
        return;
    }
    std::set<std::string> chosen;
    for (const std::string& name : names) {
        bool found = false;
        for (const auto& [id, folderName] : folders) {
            if (folderName == name) {
                chosen.insert(id);
                found = true;
            }
        }
        if (!found) {
            throw std::invalid_argument("No folder named \"" + name + "\" in collection \"" + collectionName + "\"");
        }
    }
    std::erase_if(items, [&chosen](const RunItem& item) {
        return std::none_of(item.folderIds.begin(), item.folderIds.end(),
                            [&chosen](const std::string& id) { return chosen.contains(id); });
    });
}

int RunPlan::indexOf(const std::string& name) const {
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (items[i].name == name) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

bool RunPlan::hasScripts() const {
    return std::any_of(items.begin(), items.end(), [](const RunItem& item) {
        return !item.preRequest.empty() || !item.postResponse.empty() || !item.tests.empty();
    });
}

} // namespace vantiro
