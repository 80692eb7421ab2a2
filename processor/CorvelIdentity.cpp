/*
 * Builds the product identity once, as a function-local static: the maker's and product's names,
 * the preset file extension, the embedded resource lookup and the names of three font resources.
 */
#include "processor/CorvelIdentity.h"

#include "CorvelBinaryData.h"

namespace nv::corvel
{
    const skelda::ProductIdentity& productIdentity()
    {
        static const skelda::ProductIdentity identity {
            .maker = "Nuvara",
            .product = "Corvel",
            .presetExtension = ".nvpreset",
            .getNamedResource = CorvelBinaryData::getNamedResource,
            .regularTypeface = "MontserratRegular_ttf",
            .boldTypeface = "MontserratBold_ttf",
            .monoTypeface = "NotoMonoRegular_ttf",
        };
        return identity;
    }
} // namespace nv::corvel
