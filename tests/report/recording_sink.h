#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "report/output_stream.h"

// Keeps every transfer a stream hands on, in order.
class RecordingSink final : public report::TransferSink {
 public:
  void Transfer(std::string_view bytes) override { transfers.emplace_back(bytes); }

  std::vector<std::string> transfers;
};
