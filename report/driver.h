#pragma once

namespace report {

// The program's whole control flow: console start-up, the clear, both cases.
void RunReport();

}  // namespace report
