# The command-line tools of the Windows build, included from tools/.

# wsdecode: what the program makes of a saved service reply.
add_executable(wsdecode wsdecode.cpp value_tree.cpp)
target_link_libraries(wsdecode PRIVATE wscheck_json wscheck_values wscheck_platform)
wscheck_set_warnings(wsdecode)

# wsdiag: the same steps and report as on Linux, over libcurl for Windows
# (Schannel) and the system's request object; the network, TLS and stack
# steps have Windows sources of their own (windows/).
add_library(wscheck_diagnosis STATIC
  diagnosis.cpp diagnosis.h
  diagnosis_arrival.cpp diagnosis_arrival.h
  diagnosis_monitoring.cpp diagnosis_monitoring.h
  diagnosis_reply.cpp diagnosis_reply.h
  diagnosis_shape.cpp diagnosis_shape.h
  diagnosis_text.cpp diagnosis_text.h
  diagnosis_network.h diagnosis_stacks.h diagnosis_tls.h diagnosis_host.h
  replace_file_whole.h strict_json.h
  windows/diagnosis_host.cpp
  windows/diagnosis_network.cpp
  windows/diagnosis_stacks.cpp
  windows/diagnosis_tls.cpp
  windows/replace_file_whole.cpp
  windows/schannel_trust.cpp windows/schannel_trust.h
  windows/strict_json.cpp)
target_include_directories(wscheck_diagnosis PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(wscheck_diagnosis PUBLIC wscheck_app wscheck_net wscheck_json
                      PRIVATE wscheck_automation wscheck_platform ws2_32 bcrypt)
wscheck_set_warnings(wscheck_diagnosis)

add_executable(wsdiag wsdiag.cpp)
target_link_libraries(wsdiag PRIVATE wscheck_diagnosis)
wscheck_build_constants(wsdiag)
wscheck_set_warnings(wsdiag)
