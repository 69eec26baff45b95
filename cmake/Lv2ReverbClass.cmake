# Marks the generated LV2 description as a reverb, so LV2 hosts file it under
# reverbs: "a lv2:Plugin ;" becomes "a lv2:Plugin, lv2:ReverbPlugin ;".
file(READ "${TTL}" content)
if(NOT content MATCHES "lv2:ReverbPlugin")
    string(REPLACE "a lv2:Plugin ;" "a lv2:Plugin, lv2:ReverbPlugin ;" content "${content}")
    file(WRITE "${TTL}" "${content}")
endif()
