# The robustness cases of every format (generated songs, memory bombs and
# messages) and the builders they are made with, shared by the tests and the
# fuzzers' seed tool.
set(TARVEX_SONG_BUILDERS
  ${CMAKE_CURRENT_LIST_DIR}/../support/mod_builder.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../support/s3m_builder.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../support/xm_builder.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../support/it_builder.cpp)
set(TARVEX_ROBUSTNESS_CASES
  ${CMAKE_CURRENT_LIST_DIR}/format_table.cpp
  ${CMAKE_CURRENT_LIST_DIR}/it_cases.cpp
  ${CMAKE_CURRENT_LIST_DIR}/mod_cases.cpp
  ${CMAKE_CURRENT_LIST_DIR}/s3m_cases.cpp
  ${CMAKE_CURRENT_LIST_DIR}/xm_cases.cpp)
