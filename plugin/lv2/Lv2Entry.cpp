// The LV2 library's entry points, around JUCE's. With two installed copies of the bundle, a host may make the
// plug-in with one copy's library and ask the other's for its UI: that UI would then build this instance's editor
// with a second JUCE runtime, which crashes within a few openings. So each copy records the instances it made, and
// a UI entry handed an instance it did not make passes the request, and everything the host later asks of that UI,
// to the copy that did. The host never learns of the detour.
#include <lv2/core/lv2.h>
#include <lv2/instance-access/instance-access.h>
#include <lv2/options/options.h>
#include <lv2/ui/ui.h>

#include "Lv2EditorSize.h"

#include <dlfcn.h>
#include <link.h>

#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

// JUCE's own entries, renamed where its wrapper is compiled.
extern "C" const LV2_Descriptor* juceLv2Descriptor (uint32_t index);
extern "C" const LV2UI_Descriptor* juceLv2uiDescriptor (uint32_t index);
extern "C" LV2_SYMBOL_EXPORT bool corvel_lv2_owns_instance (LV2_Handle instance);

namespace
{
    /** A UI this entry made: the descriptor whose code runs it and, for another copy's, its library; for its own,
        its window and the host's resize request. */
    struct Ui
    {
        const LV2UI_Descriptor* descriptor = nullptr;
        void* library = nullptr;
        void* widget = nullptr;
        const LV2UI_Resize* hostResize = nullptr;
    };

    struct Registry
    {
        std::mutex mutex;
        std::set<LV2_Handle> instances;
        std::map<LV2UI_Handle, Ui> uis;
    };

    Registry& registry()
    {
        static Registry r;
        return r;
    }

    bool ownsInstance (LV2_Handle instance)
    {
        const std::scoped_lock lock (registry().mutex);
        return registry().instances.count (instance) > 0;
    }

    const LV2UI_Descriptor* juceUi() { return juceLv2uiDescriptor (0); }

    const LV2UI_Descriptor* descriptorOf (LV2UI_Handle ui)
    {
        const std::scoped_lock lock (registry().mutex);
        const auto it = registry().uis.find (ui);
        return it != registry().uis.end() ? it->second.descriptor : juceUi();
    }

    const void* findFeature (const LV2_Feature* const* features, const char* uri)
    {
        for (auto* const* f = features; f != nullptr && *f != nullptr; ++f)
            if (std::strcmp ((*f)->URI, uri) == 0)
                return (*f)->data;

        return nullptr;
    }

    /** The library of another loaded copy that made `instance`, opened once more, and its UI descriptor. */
    std::pair<const LV2UI_Descriptor*, void*> findOwner (LV2_Handle instance)
    {
        // Paths are gathered first: opening a library inside the loader's iteration could wait on its own lock.
        std::vector<std::string> paths;
        dl_iterate_phdr (
            [] (dl_phdr_info* info, size_t, void* data) {
                if (info->dlpi_name != nullptr && info->dlpi_name[0] == '/')
                    static_cast<std::vector<std::string>*> (data)->emplace_back (info->dlpi_name);
                return 0;
            },
            &paths);

        for (const auto& path : paths)
        {
            void* library = dlopen (path.c_str(), RTLD_LAZY | RTLD_LOCAL | RTLD_NOLOAD);
            if (library == nullptr)
                continue;

            using Owns = bool (*) (LV2_Handle);
            using GetUi = const LV2UI_Descriptor* (*) (uint32_t);
            auto owns = reinterpret_cast<Owns> (dlsym (library, "corvel_lv2_owns_instance"));
            auto getUi = reinterpret_cast<GetUi> (dlsym (library, "lv2ui_descriptor"));

            // This copy's own entry answers for itself (linked -Bsymbolic, its name finds its own code).
            if (owns != nullptr && getUi != nullptr && owns != &corvel_lv2_owns_instance && owns (instance))
                if (auto* descriptor = getUi (0))
                    return { descriptor, library };

            dlclose (library);
        }

        return {};
    }

    LV2_Handle instantiate (const LV2_Descriptor* descriptor, double rate, const char* bundle, const LV2_Feature* const* features)
    {
        auto* instance = juceLv2Descriptor (0)->instantiate (descriptor, rate, bundle, features);

        if (instance != nullptr)
        {
            const std::scoped_lock lock (registry().mutex);
            registry().instances.insert (instance);
        }

        return instance;
    }

    void cleanup (LV2_Handle instance)
    {
        {
            const std::scoped_lock lock (registry().mutex);
            registry().instances.erase (instance);
        }

        juceLv2Descriptor (0)->cleanup (instance);
    }

    LV2UI_Handle instantiateUi (const LV2UI_Descriptor*, const char* pluginUri, const char* bundle, LV2UI_Write_Function write,
                                LV2UI_Controller controller, LV2UI_Widget* widget, const LV2_Feature* const* features)
    {
        auto* instance = const_cast<void*> (findFeature (features, LV2_INSTANCE_ACCESS_URI));
        std::pair<const LV2UI_Descriptor*, void*> runner { juceUi(), nullptr };

        if (instance != nullptr && ! ownsInstance (instance))
            if (const auto owner = findOwner (instance); owner.first != nullptr)
                runner = owner;

        auto* ui = runner.first->instantiate (runner.first, pluginUri, bundle, write, controller, widget, features);

        if (ui == nullptr)
        {
            if (runner.second != nullptr)
                dlclose (runner.second);
            return nullptr;
        }

        const auto* hostResize = runner.second == nullptr ? static_cast<const LV2UI_Resize*> (findFeature (features, LV2_UI__resize)) : nullptr;
        const std::scoped_lock lock (registry().mutex);
        registry().uis[ui] = { runner.first, runner.second, widget != nullptr ? *widget : nullptr, hostResize };
        return ui;
    }

    void cleanupUi (LV2UI_Handle ui)
    {
        Ui runner { juceUi() };

        {
            const std::scoped_lock lock (registry().mutex);
            if (const auto it = registry().uis.find (ui); it != registry().uis.end())
            {
                runner = it->second;
                registry().uis.erase (it);
            }
        }

        runner.descriptor->cleanup (ui);

        if (runner.library != nullptr)
            dlclose (runner.library);
    }

    void portEvent (LV2UI_Handle ui, uint32_t port, uint32_t size, uint32_t format, const void* buffer)
    {
        descriptorOf (ui)->port_event (ui, port, size, format, buffer);
    }

    template <typename Interface>
    const Interface* interfaceOf (LV2UI_Handle ui, const char* uri)
    {
        return static_cast<const Interface*> (descriptorOf (ui)->extension_data (uri));
    }

    int idle (LV2UI_Handle ui)
    {
        const auto* i = interfaceOf<LV2UI_Idle_Interface> (ui, LV2_UI__idleInterface);
        return i != nullptr ? i->idle (ui) : 1;
    }

    void answerHost (void* ui)
    {
        Ui own;
        {
            const std::scoped_lock lock (registry().mutex);
            const auto it = registry().uis.find (ui);
            if (it == registry().uis.end())
                return; // closed meanwhile
            own = it->second;
        }

        if (own.hostResize != nullptr && own.hostResize->ui_resize != nullptr)
            if (const auto took = corvelLv2EditorSizeIfUnlikeItsWindow (own.widget))
                own.hostResize->ui_resize (own.hostResize->handle, took->first, took->second);
    }

    /** JUCE fits the editor into the size the host gives its window, but never tells the host when the editor's
        limits or ratio made it take another: the host kept a window of any size (1 x 1, or off the ratio) with the
        editor cut off or beside a black margin. Once the host's call has returned (hosts ignore requests made while
        they resize), the host is asked for the size the editor took; its answer resizes the UI again, which then fits. */
    int resize (LV2UI_Feature_Handle ui, int width, int height)
    {
        const auto* i = interfaceOf<LV2UI_Resize> (ui, LV2_UI__resize);
        if (i == nullptr)
            return 1;

        const auto result = i->ui_resize (ui, width, height);

        if (descriptorOf (ui) == juceUi())
            corvelLv2CallAsync (answerHost, ui);

        return result;
    }

    uint32_t getOptions (LV2_Handle ui, LV2_Options_Option* options)
    {
        const auto* i = interfaceOf<LV2_Options_Interface> (ui, LV2_OPTIONS__interface);
        return i != nullptr ? i->get (ui, options) : LV2_OPTIONS_ERR_UNKNOWN;
    }

    uint32_t setOptions (LV2_Handle ui, const LV2_Options_Option* options)
    {
        const auto* i = interfaceOf<LV2_Options_Interface> (ui, LV2_OPTIONS__interface);
        return i != nullptr ? i->set (ui, options) : LV2_OPTIONS_ERR_UNKNOWN;
    }

    // The interfaces name no UI; each call finds the code that runs the UI it is given.
    const void* uiExtensionData (const char* uri)
    {
        static const LV2UI_Idle_Interface idleInterface { idle };
        static const LV2UI_Resize resizeInterface { nullptr, resize };
        static const LV2_Options_Interface optionsInterface { getOptions, setOptions };

        const void* own = juceUi()->extension_data (uri);

        if (own == nullptr)
            return nullptr;
        if (std::strcmp (uri, LV2_UI__idleInterface) == 0)
            return &idleInterface;
        if (std::strcmp (uri, LV2_UI__resize) == 0)
            return &resizeInterface;
        if (std::strcmp (uri, LV2_OPTIONS__interface) == 0)
            return &optionsInterface;
        return own;
    }
} // namespace

extern "C"
{
    /** Whether this copy of the library made `instance`: asked by other copies' UI entries. */
    LV2_SYMBOL_EXPORT bool corvel_lv2_owns_instance (LV2_Handle instance) { return ownsInstance (instance); }

    LV2_SYMBOL_EXPORT const LV2_Descriptor* lv2_descriptor (uint32_t index)
    {
        const auto* juce = juceLv2Descriptor (index);

        if (juce == nullptr)
            return nullptr;

        static const LV2_Descriptor descriptor { juce->URI, instantiate, juce->connect_port, juce->activate, juce->run, juce->deactivate, cleanup, juce->extension_data };
        return &descriptor;
    }

    LV2_SYMBOL_EXPORT const LV2UI_Descriptor* lv2ui_descriptor (uint32_t index)
    {
        const auto* juce = juceLv2uiDescriptor (index);

        if (juce == nullptr)
            return nullptr;

        static const LV2UI_Descriptor descriptor { juce->URI, instantiateUi, cleanupUi, portEvent, uiExtensionData };
        return &descriptor;
    }
}
