#include "MirvexPlusApp.h"

wxIMPLEMENT_APP(CMirvexPlusApp);
