/*
 * Sets or unsets the listed variables in the constructor and puts back what each held before in
 * the destructor.
 */
#pragma once

#include <cstdlib>
#include <map>
#include <optional>
#include <string>

namespace testing_support
{
    using Environment = std::map<std::string, std::optional<std::string>>;

    /** Sets or unsets environment variables for its lifetime. */
    struct ScopedEnvironment
    {
        explicit ScopedEnvironment (const Environment& values)
        {
            for (const auto& [name, value] : values)
            {
                /* Read before apply overwrites it. */
                const auto* old = std::getenv (name.c_str());
                /* nullopt marks a variable that was unset, so the destructor unsets it again. */
                saved[name] = old != nullptr ? std::optional<std::string> (old) : std::nullopt;
                apply (name, value);
            }
        }

        ~ScopedEnvironment()
        {
            for (const auto& [name, value] : saved)
                apply (name, value);
        }

        static void apply (const std::string& name, const std::optional<std::string>& value)
        {
            if (value)
                ::setenv (name.c_str(), value->c_str(), 1);
            else
                ::unsetenv (name.c_str());
        }

        Environment saved;
    };
}
