# lib/TDAPI.lib as the Microsoft linker meets it: the installed package, a program linked
# against it by lld-link (the LLVM linker that behaves as the Microsoft one, /SAFESEH included
# for 32 bits) with no MinGW library, then run under Wine.
# cmake -DBUILD_DIR= -DSOURCE_DIR= -DCOMPILER= -DLLD_LINK= -DLLVM_DLLTOOL= -DBITS= -DWINE_RUN=
#       -DWORK_DIR= -P msvc_link_test.cmake
cmake_minimum_required(VERSION 3.21)

include(${CMAKE_CURRENT_LIST_DIR}/run_step.cmake)

file(REMOVE_RECURSE ${WORK_DIR})
set(sdk ${WORK_DIR}/sdk)
run_writing_build_dir(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${sdk})

# kernel32's import library as the Windows SDK has it (short import members), for ExitProcess.
if(BITS EQUAL 32)
  set(machine i386)
  set(link_machine X86)
  file(WRITE ${WORK_DIR}/kernel32.def "LIBRARY kernel32.dll\nEXPORTS\n    ExitProcess@4\n")
  set(safeseh /safeseh)
else()
  set(machine i386:x86-64)
  set(link_machine X64)
  file(WRITE ${WORK_DIR}/kernel32.def "LIBRARY kernel32.dll\nEXPORTS\n    ExitProcess\n")
  set(safeseh)
endif()
run(${LLVM_DLLTOOL} -m ${machine} -d ${WORK_DIR}/kernel32.def -l ${WORK_DIR}/kernel32.lib -k)

set(program ${WORK_DIR}/msvc_consumer.exe)
run(${COMPILER} -O2 -c -I${sdk}/include ${SOURCE_DIR}/msvc_consumer/main.c -o ${WORK_DIR}/main.obj)
run(${LLD_LINK} /nologo /machine:${link_machine} ${safeseh} /nodefaultlib /entry:start
    /subsystem:console /out:${program} ${WORK_DIR}/main.obj ${sdk}/lib/TDAPI.lib
    ${WORK_DIR}/kernel32.lib)
file(COPY ${sdk}/bin/TDAPI.dll DESTINATION ${WORK_DIR})
execute_process(COMMAND ${WINE_RUN} ${program} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "msvc_consumer.exe failed checks (exit code ${status}, one bit per check)")
endif()
message(STATUS "msvc_consumer: linked by lld-link against lib/TDAPI.lib, ran ok")
