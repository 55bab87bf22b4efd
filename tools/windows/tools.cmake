# The command-line tools of the Windows build, included from tools/.

# wsdecode: what the program makes of a saved service reply.
add_executable(wsdecode wsdecode.cpp value_tree.cpp)
target_link_libraries(wsdecode PRIVATE wscheck_json wscheck_values wscheck_platform)
wscheck_set_warnings(wsdecode)
