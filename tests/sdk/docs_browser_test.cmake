# The API reference as a reader meets it: each page opened in headless Chromium (its scripts
# run, nothing fetched from the network), the DOM it builds checked.
# - The index lists every function of the header with its ordinal, a summary and whether it
#   can block, and links each to a page of its own.
# - Each function's page has its title and the sections Syntax, Parameters, Return value,
#   Remarks, Example, Requirements and See also, in that order: the prototype under Syntax, a
#   table of codes under Return value, code under Example, the header's ordinal under
#   Requirements.
# - The result codes page has a row for every code of the header.
# - The search box finds each function's page, searched in the browser from the files alone;
#   and, in its choice All, words anywhere in the names, summaries and titles (search/words.html
#   over search/words.js, made with the reference), where the box on a page takes the reader.
# - The index links the user guide (GUIDES: its Markdown file) and every guide of GUIDE_DIR to
#   a page of the reference, which has the guide's title.
# cmake -DCHROMIUM= -DHTML_DIR= -DHEADER= -DGUIDES= -DGUIDE_DIR= -DWORK_DIR= -P docs_browser_test.cmake
if(NOT CHROMIUM)
  message(FATAL_ERROR "no chromium (scripts/setup installs it)")
endif()
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})

# A fresh profile, no first-run work, no background traffic, no name lookups; the sandbox
# needs a user namespace that root does not get.
set(flags --headless --disable-gpu --disable-quic --no-first-run
  --disable-background-networking --disable-component-update --disable-sync
  "--host-resolver-rules=MAP * ~NOTFOUND" --user-data-dir=${WORK_DIR}/profile)
execute_process(COMMAND id -u OUTPUT_VARIABLE uid OUTPUT_STRIP_TRAILING_WHITESPACE)
if(uid STREQUAL "0")
  list(APPEND flags --no-sandbox)
endif()

# The DOM of the page at url (relative to the reference) after its scripts ran, in out: the one
# that render_all took, or the page opened alone.
set(rendered_urls)
function(rendered url out)
  list(FIND rendered_urls "${url}" at)
  if(at GREATER_EQUAL 0)
    set(${out} "${rendered_${at}}" PARENT_SCOPE)
    return()
  endif()
  execute_process(COMMAND ${CHROMIUM} ${flags} --dump-dom "file://${HTML_DIR}/${url}"
    RESULT_VARIABLE status OUTPUT_VARIABLE dom ERROR_VARIABLE errors TIMEOUT 120)
  if(NOT status EQUAL 0 OR NOT dom MATCHES "</html>")
    string(LENGTH "${dom}" n)
    message(FATAL_ERROR "chromium could not show ${url} (${status}, ${n}):\n${errors}")
  endif()
  set(${out} "${dom}" PARENT_SCOPE)
endfunction()

# Opens the pages at the urls given in one start of the browser, for rendered(): each in a frame
# of a page made here, which keeps each frame's DOM as the text of a script element of its own,
# written out as it is (--allow-file-access-from-files lets a page read another file's DOM). It
# does so a second after every frame has loaded (the load of a page waits for its frames'), by
# the page's virtual time, which runs on whenever no task is left, so that the frames' own timers
# (jQuery's ready handlers among them) have run by then, and the DOM is taken when the budget of
# 5 s is spent: no real time is waited for.
function(render_all)
  set(frames "")
  foreach(url IN LISTS ARGN)
    string(APPEND frames "<iframe style=\"width: 800px; height: 600px\" src=\"file://${HTML_DIR}/${url}\"></iframe>\n")
  endforeach()
  file(WRITE ${WORK_DIR}/pages.html "<!DOCTYPE html>
<html><head><meta charset=\"utf-8\"><script>
window.addEventListener('load', function () { setTimeout(function () {
  var frames = document.getElementsByTagName('iframe');
  for (var i = 0; i < frames.length; i++) {
    var kept = document.createElement('script');
    kept.type = 'text/x-page';
    kept.textContent = '\\n@@page ' + i + '@@\\n' +
      frames[i].contentDocument.documentElement.outerHTML + '\\n@@end ' + i + '@@\\n';
    document.body.appendChild(kept);
  }
}, 1000); });
</script></head><body>
${frames}</body></html>
")
  execute_process(COMMAND ${CHROMIUM} ${flags} --allow-file-access-from-files
      --virtual-time-budget=5000 --dump-dom "file://${WORK_DIR}/pages.html"
    RESULT_VARIABLE status OUTPUT_VARIABLE dom ERROR_VARIABLE errors TIMEOUT 120)
  set(i 0)
  foreach(url IN LISTS ARGN)
    string(FIND "${dom}" "\n@@page ${i}@@\n" from)
    string(FIND "${dom}" "\n@@end ${i}@@\n" to)
    if(NOT status EQUAL 0 OR from LESS 0 OR to LESS from)
      string(LENGTH "${dom}" n)
      message(FATAL_ERROR "chromium could not show ${url} among the pages (${status}, ${n}):\n${errors}")
    endif()
    string(LENGTH "\n@@page ${i}@@\n" skip)
    math(EXPR from "${from} + ${skip}")
    math(EXPR length "${to} - ${from}")
    string(SUBSTRING "${dom}" ${from} ${length} page)
    set(rendered_${i} "${page}" PARENT_SCOPE)
    math(EXPR i "${i} + 1")
  endforeach()
  set(rendered_urls "${ARGN}" PARENT_SCOPE)
endfunction()

# The page of a guide's Markdown file: Doxygen names it md_ and its path below docs/, '-' as '_'.
function(guide_page_of guide out)
  get_filename_component(name ${guide} NAME_WE)
  get_filename_component(folder ${guide} DIRECTORY)
  if(folder STREQUAL GUIDE_DIR)
    get_filename_component(sub ${GUIDE_DIR} NAME)
    set(name "${sub}_${name}")
  endif()
  string(REPLACE "-" "_" name "${name}")
  set(${out} md_${name}.html PARENT_SCOPE)
endfunction()

# The text of html without its tags, white space squeezed.
function(plain html out)
  string(REGEX REPLACE "<[^>]*>" "" text "${html}")
  string(REGEX REPLACE "[ \t\n]+" " " text "${text}")
  string(STRIP "${text}" text)
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# The functions and their ordinals, as the header states them.
file(STRINGS ${HEADER} ordinal_lines REGEX "^#define TD_ORDINAL_")
set(functions)
foreach(line IN LISTS ordinal_lines)
  if(NOT line MATCHES "^#define TD_ORDINAL_([A-Za-z]+) +([0-9]+)")
    message(FATAL_ERROR "unexpected ordinal line: ${line}")
  endif()
  list(APPEND functions ${CMAKE_MATCH_1})
  set(ordinal_${CMAKE_MATCH_1} ${CMAKE_MATCH_2})
endforeach()
list(LENGTH functions count)
if(NOT count EQUAL 12)
  message(FATAL_ERROR "the header names ${count} ordinals, not twelve")
endif()

rendered(index.html index)
set(sections "Syntax" "Parameters" "Return value" "Remarks" "Example" "Requirements" "See also")
file(READ ${HTML_DIR}/search/searchdata.js search_data)
if(NOT search_data MATCHES "0: \"([^\"]+)\"")
  message(FATAL_ERROR "searchdata.js lists no first letters of the search index")
endif()
set(search_letters "${CMAKE_MATCH_1}")

# The searches of words below: a term, and a page that the search finds.
set(word_searches
  "SetComm|fn_SetCommStatus\\.html"
  "usb|group__comm__types\\.html#[a-z0-9]+"
  "restart|fn_SetAppStatus\\.html"
  "running|group__result__codes\\.html#[a-z0-9]+"
  "file link|fn_DisplayFileLink\\.html"
  "plug-in|fn_RefreshConduitInfo\\.html"
  "pkg-config|md_guide_cmake_pkgconfig\\.html")

# The pages that the checks below open, from the index: every function's and its search, the
# result codes, the guides, the searches of words; all of them opened at once (a page that is
# not there fails below).
set(cell "<td class=\"markdownTableBody[A-Za-z]*\">")
set(pages)
foreach(name IN LISTS functions)
  if(index MATCHES "${cell}[0-9]+ *</td>${cell}<a class=\"el\" href=\"([^\"#]+)\">Td${name}</a>")
    list(APPEND pages ${CMAKE_MATCH_1})
  endif()
  string(TOLOWER Td${name} term)
  string(SUBSTRING ${term} 0 1 letter)
  string(FIND "${search_letters}" ${letter} slot)
  if(slot GREATER_EQUAL 0)
    list(APPEND pages "search/all_${slot}.html?${term}")
  endif()
endforeach()
if(index MATCHES "<a class=\"el\" href=\"([^\"#]+)\">Result codes</a>")
  list(APPEND pages ${CMAKE_MATCH_1})
endif()
file(GLOB guide_files ${GUIDE_DIR}/*.md)
foreach(guide IN LISTS GUIDES guide_files)
  guide_page_of(${guide} guide_page)
  list(APPEND pages ${guide_page})
endforeach()
foreach(row IN LISTS word_searches)
  string(REGEX REPLACE "\\|.*" "" term "${row}")
  string(REPLACE " " "%20" query "${term}")
  list(APPEND pages "search/words.html?${query}")
endforeach()
list(APPEND pages "search/words.html?qqzzxx")
render_all(${pages})

foreach(name IN LISTS functions)
  set(function Td${name})
  # Its row of the index: ordinal, the link to its page, what it does, whether it blocks.
  if(NOT index MATCHES "${cell}([0-9]+) *</td>${cell}<a class=\"el\" href=\"([^\"#]+)\">${function}</a> *</td>${cell}([^\n]*)</td>${cell}([^\n]*)</td></tr>")
    message(FATAL_ERROR "the index has no row linking ${function} to a page of its own")
  endif()
  set(page "${CMAKE_MATCH_2}")
  set(listed_ordinal "${CMAKE_MATCH_1}")
  plain("${CMAKE_MATCH_3}" summary)
  plain("${CMAKE_MATCH_4}" blocks)
  if(NOT listed_ordinal STREQUAL "${ordinal_${name}}")
    message(FATAL_ERROR "the index gives ${function} ordinal ${listed_ordinal}, the header ${ordinal_${name}}")
  endif()
  if(summary STREQUAL "" OR NOT blocks MATCHES "^(No|Yes|When)")
    message(FATAL_ERROR "the index row of ${function} lacks its summary or whether it blocks")
  endif()
  if(page STREQUAL "tdapi_8h.html")
    message(FATAL_ERROR "the index links ${function} to the header's page, not its own")
  endif()

  rendered(${page} html)
  if(NOT html MATCHES "<div class=\"title\">${function} function *</div>")
    message(FATAL_ERROR "${page} is not the page of ${function}")
  endif()
  # Where each section's heading starts, in order; each section runs to the next heading.
  set(last -1)
  set(starts)
  foreach(section IN LISTS sections)
    if(NOT html MATCHES "<h1><a class=\"anchor\" id=\"[^\"]*\"></a>[ \n]*${section}</h1>")
      message(FATAL_ERROR "${page} (${function}) has no section ${section}")
    endif()
    string(FIND "${html}" "${CMAKE_MATCH_0}" at)
    if(at LESS_EQUAL last)
      message(FATAL_ERROR "${page} (${function}): ${section} is out of order")
    endif()
    set(last ${at})
    list(APPEND starts ${at})
  endforeach()
  string(FIND "${html}" "<hr class=\"footer\"" end)
  list(APPEND starts ${end})
  foreach(i RANGE 6)
    list(GET sections ${i} section)
    list(GET starts ${i} from)
    math(EXPR next "${i} + 1")
    list(GET starts ${next} to)
    math(EXPR length "${to} - ${from}")
    string(SUBSTRING "${html}" ${from} ${length} body_${i})
    plain("${body_${i}}" text)
    if(text STREQUAL section)
      message(FATAL_ERROR "${page} (${function}): the section ${section} is empty")
    endif()
  endforeach()
  if(NOT body_0 MATCHES ">${function}</a>\\(")
    message(FATAL_ERROR "${page}: Syntax does not show the prototype of ${function}")
  endif()
  if(NOT body_2 MATCHES "<table" OR NOT body_2 MATCHES "TD(ERR)?_[A-Z_]+</a>")
    message(FATAL_ERROR "${page}: Return value has no table of codes")
  endif()
  if(NOT body_4 MATCHES "class=\"fragment\"" OR NOT body_4 MATCHES ">${function}</a>")
    message(FATAL_ERROR "${page}: Example shows no code that calls ${function}")
  endif()
  if(NOT body_5 MATCHES "<td>Ordinal</td><td>${ordinal_${name}} \\(")
    message(FATAL_ERROR "${page}: Requirements do not give ordinal ${ordinal_${name}}")
  endif()

  # The search, as the box runs it: the result page of the term's first letter, with the term.
  string(TOLOWER ${function} term)
  string(SUBSTRING ${term} 0 1 letter)
  string(FIND "${search_letters}" ${letter} slot)
  if(slot LESS 0)
    message(FATAL_ERROR "the search index has nothing under '${letter}'")
  endif()
  rendered("search/all_${slot}.html?${term}" results)
  if(NOT results MATCHES "style=\"display: block;\"><div class=\"SREntry\"[^>]*><a [^>]*href=\"../${page}\"")
    message(FATAL_ERROR "searching '${term}' does not find ${page}")
  endif()
  message(STATUS "${function}: ordinal ${listed_ordinal}, ${page}, every section, found by the search")
endforeach()

# Every result code of the header has its row on the page of result codes.
if(NOT index MATCHES "<a class=\"el\" href=\"([^\"#]+)\">Result codes</a>")
  message(FATAL_ERROR "the index does not link the page of result codes")
endif()
rendered(${CMAKE_MATCH_1} codes)
file(STRINGS ${HEADER} code_lines REGEX "^#define (TD_OK|TDERR_[A-Z_]+) +0x")
foreach(line IN LISTS code_lines)
  string(REGEX MATCH "(TD_OK|TDERR_[A-Z_]+) +0x([0-9A-F]+)" code "${line}")
  set(code_name ${CMAKE_MATCH_1})
  set(value ${CMAKE_MATCH_2})
  if(NOT codes MATCHES "<td[^>]*>0x${value} *</td><td[^>]*><a class=\"el\" href=\"[^\"]*\"[^>]*>${code_name}</a>")
    message(FATAL_ERROR "the page of result codes has no row for ${code_name} (0x${value})")
  endif()
endforeach()
list(LENGTH code_lines code_count)
message(STATUS "result codes: a row for each of the header's ${code_count} codes")

# The guides: each Markdown file a page of its own, linked from the index, titled as the file's
# first heading.
foreach(guide IN LISTS GUIDES guide_files)
  file(STRINGS ${guide} heading LIMIT_COUNT 1 REGEX "^# ")
  string(REGEX REPLACE "^# +" "" title "${heading}")
  guide_page_of(${guide} guide_page)
  if(NOT index MATCHES "<a class=\"el\" href=\"${guide_page}\">")
    message(FATAL_ERROR "the index does not link the page of ${guide} (${guide_page})")
  endif()
  rendered(${guide_page} guide_html)
  string(REPLACE "&#39;" "'" guide_html "${guide_html}")
  string(FIND "${guide_html}" "<div class=\"title\">${title}" at)
  if(at LESS 0)
    message(FATAL_ERROR "${guide_page} is not titled as ${guide}: ${title}")
  endif()
  message(STATUS "${guide}: ${guide_page}, linked from the index")
endforeach()


# The search of words: parts of names, words of summaries, result codes by a word of their name,
# several words at once; and the search box of a page, as a reader types into it, goes there.
foreach(row IN LISTS word_searches)
  string(REPLACE "|" ";" row "${row}")
  list(GET row 0 term)
  list(GET row 1 expected)
  string(REPLACE " " "%20" query "${term}")
  rendered("search/words.html?${query}" results)
  string(REGEX MATCHALL "style=\"display: block;\"><div class=\"SREntry\"[^>]*><a [^>]*href=\"../[^\"]+\""
    shown "${results}")
  if(NOT shown MATCHES "href=\"../${expected}\"")
    message(FATAL_ERROR "searching the words '${term}' does not find ${expected}:\n${shown}")
  endif()
  list(LENGTH shown found)
  message(STATUS "searching the words '${term}': ${found} entries, ${expected} among them")
endforeach()
rendered("search/words.html?qqzzxx" results)
if(results MATCHES "style=\"display: block;\"><div class=\"SREntry\""
    OR NOT results MATCHES "id=\"NoMatches\" style=\"display: block;\"")
  message(FATAL_ERROR "searching a word that no page holds does not say 'No Matches'")
endif()
# The index page as it is, a word typed into its box once the page has made the box (the page's
# own ready handlers make the menu, then the box's choices; this one runs after both).
file(READ ${HTML_DIR}/index.html box_page)
string(REPLACE "<head>" "<head><base href=\"file://${HTML_DIR}/\"/>" box_page "${box_page}")
string(REPLACE "</body>" "<script type=\"text/javascript\">
$(function() { $(document).ready(function() {
  searchBox.DOMSearchField().value = 'SetComm';
  searchBox.Search();
  document.body.setAttribute('data-results', searchBox.lastResultsPage);
}); });
</script></body>" box_page "${box_page}")
file(WRITE ${WORK_DIR}/box.html "${box_page}")
# jQuery runs a handler added once the page is ready on a timer: the page's (virtual) time runs
# until no task is left, before the DOM is taken.
execute_process(COMMAND ${CHROMIUM} ${flags} --virtual-time-budget=10000
    --dump-dom "file://${WORK_DIR}/box.html"
  RESULT_VARIABLE status OUTPUT_VARIABLE dom ERROR_VARIABLE errors TIMEOUT 120)
if(NOT dom MATCHES "data-results=\"search/words\\.html\"")
  message(FATAL_ERROR "the search box of index.html does not search the words (${status}):\n${errors}")
endif()
message(STATUS "the search box of a page searches the words")
