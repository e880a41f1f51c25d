// The program's resources: dialog templates (data in this folder) and the
// generated images, which the Qt resource system holds under ":/res/...".
#pragma once

#include <span>

#include "ui/dlgtemplate.h"

namespace corvane::res {

// Every dialog template of the program, in the order they are registered.
std::span<const DlgTemplate* const> DialogTemplates();

// Registers DialogTemplates() with the class library (declared with the
// template types in ui/dlgtemplate.h). Safe to call more than once.
void InstallResources();

}  // namespace corvane::res
