#include "mainwindow/corvaneapp.h"
#include "resources/resources.h"

CCorvaneApp theApp;

int main(int argc, char** argv) {
  // Templates must be known before the first dialog is built.
  corvane::res::InstallResources();
  return corvane::ui::RunApp(theApp, argc, argv);
}
