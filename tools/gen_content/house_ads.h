#pragma once
// Promotions of the studio's other (fictional) games, shown by the local ad network: a
// banner strip, two interstitials and the rewarded promo.
#include <vector>

#include "tools/gen_content/ui_looks.h"

namespace gen {

const std::vector<Look>& houseAds();

}  // namespace gen
