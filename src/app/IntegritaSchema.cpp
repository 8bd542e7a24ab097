#include "app/RegolaIntegrita.h"

namespace app {

std::vector<RegolaIntegrita> RegoleDelloSchema()
{
    return {};
}

} // namespace app
