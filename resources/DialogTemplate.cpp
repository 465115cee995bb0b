/*
 * Finds controls and dialogs by number: the main dialog is tried first, then the options pages,
 * whose lookup supplies the null for an unknown id.
 */
#include "resources/DialogTemplate.h"

#include "resources/MainDialogTemplate.h"
#include "resources/OptionsPageTemplates.h"

namespace tw {

const ControlTemplate* DialogTemplate::Find(int controlId) const {
    // Several controls may share kNoId, so a search would return whichever comes first.
    if (controlId == kNoId) {
        return nullptr;
    }
    for (const ControlTemplate& c : controls) {
        if (c.id == controlId) {
            return &c;
        }
    }
    return nullptr;
}

const DialogTemplate* FindDialogTemplate(unsigned id) {
    if (id == MainDialogTemplate().id) {
        return &MainDialogTemplate();
    }
    return FindOptionsPageTemplate(id);
}

}  // namespace tw
