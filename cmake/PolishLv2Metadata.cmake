# Run after JUCE writes the LV2 bundle's Turtle files (cmake -DBUNDLE=... -DURI=... -P): makes them valid LV2.
# JUCE 7.0.5 lists ui:noUserResize as extension data and opts:interface as a feature, never types the plug-in as
# a doap:Project although it gives it a maintainer and releases, and leaves its presets' state property undeclared.
# It types the plug-in as nothing more than lv2:Plugin, so hosts that sort by class file it under its only other
# type, and writes an empty e-mail address, which resolves to the Turtle file itself.

file(READ "${BUNDLE}/dsp.ttl" dsp)
string(REPLACE "\ta lv2:Plugin ;\n" "\ta lv2:Plugin, lv2:ReverbPlugin ;\n" dsp "${dsp}")
string(REPLACE "\t\tfoaf:mbox <> ;\n" "" dsp "${dsp}")
file(WRITE "${BUNDLE}/dsp.ttl" "${dsp}")

file(READ "${BUNDLE}/ui.ttl" ui)
string(REPLACE "\t\tui:noUserResize ,\n" "" ui "${ui}")
string(REPLACE "\tlv2:optionalFeature\n\t\tui:resize ,\n\t\topts:interface ,\n"
               "\tlv2:optionalFeature\n\t\tui:noUserResize ,\n\t\tui:resize ,\n" ui "${ui}")
file(WRITE "${BUNDLE}/ui.ttl" "${ui}")

file(APPEND "${BUNDLE}/dsp.ttl" "\n<${URI}>\n\ta doap:Project .\n")

file(APPEND "${BUNDLE}/manifest.ttl"
     "\n<${URI}:Program>\n"
     "\ta <http://www.w3.org/1999/02/22-rdf-syntax-ns#Property> ;\n"
     "\trdfs:label \"Program\" ;\n"
     "\trdfs:comment \"Index of the factory preset a preset of this bundle loads.\" .\n")
