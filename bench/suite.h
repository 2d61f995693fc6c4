// The list of what is measured, and of what each measurement is held against.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "kelvarn/kelvarn.h"
#include "pictures/picture.h"

namespace bench {

inline constexpr int kWidth = 3840;
inline constexpr int kHeight = 2160;

inline const kelvarn::KelvarnServices& library() { return *GetKelvarn(); }

// One pass over the picture.
using Work = std::function<void()>;

// The least ratio to another measurement, and the one aimed at.
struct Bar {
  std::string against;
  double least = 0, aim = 0;
};

class Suite {
 public:
  explicit Suite(host::Picture picture) : picture_(std::move(picture)) {}

  const host::Picture& picture() const { return picture_; }

  // `prepare` runs once, untimed, and only if the measurement does.
  void add(const std::string& name, std::function<Work()> prepare, const Bar& bar = {});

  // Prints Google Benchmark's report, then a table of the median speeds and their ratios.
  void run() const;

 private:
  host::Picture picture_;
  std::vector<std::pair<std::string, Bar>> rows_;
};

void addTileMeasurements(Suite& suite);
void addColourMeasurements(Suite& suite);
void addOrientMeasurements(Suite& suite);

}  // namespace bench
