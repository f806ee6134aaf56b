#include "app/MirvexPlusApp.h"

wxIMPLEMENT_APP(CMirvexPlusApp);
