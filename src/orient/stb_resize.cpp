// The one translation unit that compiles stb_image_resize2.
#define STB_IMAGE_RESIZE_IMPLEMENTATION
#include "orient/stb_resize.h"

#include <cmath>

namespace kelvarn {
namespace {

// Version 2.12 reduces the height beyond 8 to 1 by scattering each input row into the output rows
// it weighs in, and it turns the weights of each output row into those lists. A weight of exactly
// zero inside an output row's run (Catmull-Rom is zero one output row from the centre, where input
// centres fall whenever the scale lines them up) leaves a gap, and at the next output row the
// library starts the lists of the rows after the gap afresh: they lose the negative weight they had
// already been given, and the output rows come out up to 4 % too bright. A weight far below any
// rounding in place of that zero leaves no gap; the lists have room for it, since an input row
// weighs in at most four output rows. Milder reductions and enlargements gather, and a tiny weight
// changes nothing there either; an unchanged axis keeps its exact zeros.
float catmullRomWithoutGaps(float x, float scale, void* user) {
  constexpr float kNegligible = 0x1p-60f;  // and above the library's own threshold for zero
  const float weight = stbir__filter_catmullrom(x, scale, user);
  return weight == 0 && scale < 0.25f && std::abs(x) < 2 ? kNegligible : weight;
}

}  // namespace

void useCatmullRom(STBIR_RESIZE* resize) {
  stbir_set_filters(resize, STBIR_FILTER_CATMULLROM, STBIR_FILTER_CATMULLROM);
  stbir_set_filter_callbacks(resize, catmullRomWithoutGaps, stbir__support_two,
                             catmullRomWithoutGaps, stbir__support_two);
}

}  // namespace kelvarn
