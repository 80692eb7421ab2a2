#pragma once

#include "framework/utils/ProductIdentity.h"

namespace nv::corvel
{
    /** Who the framework works for in this product: the maker's and product's names, and the embedded fonts and
        translation tables. */
    const skelda::ProductIdentity& productIdentity();
}
