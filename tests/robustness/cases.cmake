# The robustness cases of every format (generated songs, memory bombs and
# messages), shared by the robustness tests and the fuzzers' seed tool.
set(TARVEX_ROBUSTNESS_CASES
  ${CMAKE_CURRENT_LIST_DIR}/format_table.cpp
  ${CMAKE_CURRENT_LIST_DIR}/it_cases.cpp
  ${CMAKE_CURRENT_LIST_DIR}/mod_cases.cpp
  ${CMAKE_CURRENT_LIST_DIR}/s3m_cases.cpp)
