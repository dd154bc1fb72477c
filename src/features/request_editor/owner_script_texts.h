#pragma once

#include "domain/entities/script_type.h"
#include "domain/repositories/script_repository.h"

#include <QString>

namespace vantiro {

/// The scripts of one owner (a request, a folder or a collection) as the Scripts and Tests tabs show them: one text
/// for each kind. An import may store several scripts of one kind; they show as one, in their order.
struct OwnerScriptTexts {
    QString preRequest;
    QString postResponse;
    QString tests;

    [[nodiscard]] QString& text(ScriptType type);
    [[nodiscard]] const QString& text(ScriptType type) const;

    /// Reads the owner's scripts; the repository's errors propagate.
    [[nodiscard]] static OwnerScriptTexts load(ScriptRepository& scripts, const ScriptOwner& owner);
    /// Makes this text the owner's only script of that kind; a blank text removes it.
    void store(ScriptRepository& scripts, const ScriptOwner& owner, ScriptType type) const;

    friend bool operator==(const OwnerScriptTexts&, const OwnerScriptTexts&) = default;
};

} // namespace vantiro
