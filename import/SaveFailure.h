#pragma once
// The writers' names of the one failure reason (cad/FailureReason.h); its
// message comes from import/FailureMessage.h.
#include "FailureMessage.h"
#include "cad/FailureReason.h"

using SaveFailure = FailureCode;
using SaveStatus = FailureReason;
