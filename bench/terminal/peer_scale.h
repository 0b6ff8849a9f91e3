#pragma once
// The scaling run of peer_bench (`peer_bench <scrivel> --scale [rounds [names [sizes]]]`): the
// editors side by side on texts of growing size, one table a size. PEER_SCALE_DATA names a
// file for the medians, one "lines editor operation value" a line, for the plots;
// PEER_SCALE_BEFORE an earlier scrivel, shown as "before" beside this one and left out of
// the best peer.

#include <string>
#include <vector>

int RunScale(const std::string& scrivel, int rounds, const std::string& names,
             const std::vector<int>& sizes);
