velarin_wip_tests(wip_services
    ${PROJECT_SOURCE_DIR}/src/services/CacheFile.cpp
    ${PROJECT_SOURCE_DIR}/src/services/SettingsFile.cpp
    ${PROJECT_SOURCE_DIR}/src/services/StorageFile.cpp
    services/CacheFileTest.cpp)
