/*
 * Hands the report routine to the runtime, which runs it.
 */
#include "report/driver.h"
#include "runtime/start_up.h"

int main() { runtime::RunProgram(report::RunReport); }
