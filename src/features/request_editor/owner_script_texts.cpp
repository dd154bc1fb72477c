/*
 * Joins an owner's stored scripts into one editable text per kind and writes a single kind back.
 * Both text() overloads must map kinds alike, as load() fills through one and store() reads
 * through the other.
 */
#include "features/request_editor/owner_script_texts.h"

namespace vantiro {

QString& OwnerScriptTexts::text(ScriptType type) {
    return type == ScriptType::preRequest ? preRequest : type == ScriptType::postResponse ? postResponse : tests;
}

const QString& OwnerScriptTexts::text(ScriptType type) const {
    return type == ScriptType::preRequest ? preRequest : type == ScriptType::postResponse ? postResponse : tests;
}

OwnerScriptTexts OwnerScriptTexts::load(ScriptRepository& scripts, const ScriptOwner& owner) {
    OwnerScriptTexts texts;
    for (const Script& script : scripts.getByOwner(owner)) {
        QString& field = texts.text(script.type);
        // Scripts "a" and "b" of one kind become "a\nb"; empty ones before the first text add no
        // line break.
        if (!field.isEmpty()) {
            field += u'\n';
        }
        field += QString::fromStdString(script.code);
    }
    return texts;
}

void OwnerScriptTexts::store(ScriptRepository& scripts, const ScriptOwner& owner, ScriptType type) const {
    scripts.setScript(owner, type, text(type).toStdString());
}

} // namespace vantiro
