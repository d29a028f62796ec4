#pragma once

#include <string>

// A city's or ward's name that an older edition of the list had and the list in use no longer
// has ("浜松市中区"), with the name the list in use gives the same place ("浜松市中央区"): the
// caller gives these (the edition store keeps the older editions), so that an address written
// with the former name still finds its town. Names in UTF-8, as the list writes them.
struct FormerCityName {
    std::string Prefecture;
    std::string Former;
    std::string Current;
};
