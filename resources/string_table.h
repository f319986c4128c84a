#pragma once

#include <QString>

namespace res {

// The module's string resources by id; empty for an unknown id.
QString LoadString(int id);

} // namespace res
