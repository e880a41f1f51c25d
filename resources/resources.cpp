#include "resources/resources.h"

#include "resources/menus.h"

namespace corvane::res {

// The images need no call: the generated resource source is linked into every
// executable as an object file and registers itself at start.
void InstallResources() {
  for (const DlgTemplate* t : DialogTemplates())
    if (t) ui::RegisterDialogTemplate(t);
  for (const MenuTemplate* m : MenuTemplates()) ui::RegisterMenuTemplate(m);
}

}  // namespace corvane::res
