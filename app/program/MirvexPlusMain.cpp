#include "app/MirvexPlusApp.h"

wxIMPLEMENT_APP_NO_MAIN(CMirvexPlusApp);

int main(int argc, char** argv) {
  // File names are bytes: the program keeps them before the toolkit
  // converts its copy by the locale.
  CMirvexPlusApp::KeepRawArguments(argc, argv);
  return wxEntry(argc, argv);
}
