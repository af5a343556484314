#pragma once
// The harness has moved to tests/support; this name stays until the suites of
// tests/calc and tests/reference include it from there.

#include "tests/support/error_report_form.h"
