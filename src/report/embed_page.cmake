# Assembles the report page from its sources and turns it into a C++ source,
# so that the program carries the page and needs no file beside it.
#
#   cmake -DWEB_DIR=<src/report/web> -DOUT_HTML=<template.html> -DOUT_CPP=<page_data.cpp> -P embed_page.cmake
#
# page.html may hold directives, each resolved relative to WEB_DIR:
#   <!--#include FILE-->  the file's text
#   <!--#datauri FILE-->  an SVG file as a data: address (for the favicon)
#   <!--#text FILE-->     the file's text as a script string literal
#   <!--#hashes script-->, <!--#hashes style-->  once the page is assembled,
#       the Content-Security-Policy sources ('sha256-...') of every script the
#       page runs and of every style element; a style element whose opening
#       tag holds data-hash="" gets its own source there, for the page's script
#       to hand on (the laudo's style sheet).
#
# The generated source also carries the table of personal fields, which the
# program and the page both follow.
cmake_minimum_required(VERSION 3.25)

# The base64 text of the bytes written in hex.
function(hex_to_base64 hex out)
  set(alphabet "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/")
  string(LENGTH "${hex}" n)
  set(result "")
  set(at 0)
  while(at LESS n)
    math(EXPR left "${n} - ${at}")
    if(left GREATER_EQUAL 6)
      set(take 6)
    else()
      set(take ${left})
    endif()
    string(SUBSTRING "${hex}" ${at} ${take} group)
    # Pad the group to three bytes; the missing ones become '=' below.
    math(EXPR pad "(6 - ${take}) / 2")
    if(pad EQUAL 1)
      string(APPEND group "00")
    elseif(pad EQUAL 2)
      string(APPEND group "0000")
    endif()
    math(EXPR value "0x${group}")
    math(EXPR chars "4 - ${pad}")
    foreach(shift 18 12 6 0)
      if(chars GREATER 0)
        math(EXPR index "(${value} >> ${shift}) & 63")
        string(SUBSTRING "${alphabet}" ${index} 1 c)
        string(APPEND result "${c}")
      else()
        string(APPEND result "=")
      endif()
      math(EXPR chars "${chars} - 1")
    endforeach()
    math(EXPR at "${at} + 6")
  endwhile()
  set(${out} "${result}" PARENT_SCOPE)
endfunction()

function(csp_source text out)
  string(SHA256 hex "${text}")
  hex_to_base64("${hex}" b64)
  set(${out} "'sha256-${b64}'" PARENT_SCOPE)
endfunction()

function(svg_body path out)
  file(READ "${path}" svg)
  string(REGEX REPLACE "<\\?xml[^>]*\\?>" "" svg "${svg}")
  string(STRIP "${svg}" svg)
  set(${out} "${svg}" PARENT_SCOPE)
endfunction()

function(data_uri path out)
  svg_body("${path}" svg)
  string(REGEX REPLACE "[\r\n\t ]+" " " svg "${svg}")
  string(REPLACE "%" "%25" svg "${svg}")
  string(REPLACE "#" "%23" svg "${svg}")
  string(REPLACE "\"" "%22" svg "${svg}")
  string(REPLACE "<" "%3C" svg "${svg}")
  string(REPLACE ">" "%3E" svg "${svg}")
  set(${out} "data:image/svg+xml,${svg}" PARENT_SCOPE)
endfunction()

# A string literal that can stand inside the page's script element: no raw
# "<", so that nothing in it can end the element or open a comment.
function(script_string path out)
  file(READ "${path}" body)
  string(REPLACE "\\" "\\\\" body "${body}")
  string(REPLACE "\"" "\\\"" body "${body}")
  string(REPLACE "\r" "" body "${body}")
  string(REPLACE "\n" "\\n" body "${body}")
  string(REPLACE "\t" "\\t" body "${body}")
  string(REPLACE "<" "\\x3c" body "${body}")
  set(${out} "\"${body}\"" PARENT_SCOPE)
endfunction()

function(expand text out)
  set(result "")
  while(TRUE)
    string(FIND "${text}" "<!--#" pos)
    if(pos EQUAL -1)
      break()
    endif()
    string(SUBSTRING "${text}" 0 ${pos} head)
    string(APPEND result "${head}")
    string(SUBSTRING "${text}" ${pos} -1 text)
    string(FIND "${text}" "-->" end)
    if(end EQUAL -1)
      message(FATAL_ERROR "page.html: unterminated directive")
    endif()
    math(EXPR len "${end} - 5")
    string(SUBSTRING "${text}" 5 ${len} directive)
    math(EXPR after "${end} + 3")
    string(SUBSTRING "${text}" ${after} -1 text)
    string(STRIP "${directive}" directive)
    if(directive MATCHES "^include (.+)$")
      set(file "${WEB_DIR}/${CMAKE_MATCH_1}")
      if(file MATCHES "\\.svg$")
        svg_body("${file}" body)
      else()
        file(READ "${file}" body)
      endif()
      # Inside the page's script element these would end the script early.
      if(file MATCHES "\\.js$")
        string(TOLOWER "${body}" lower)
        string(FIND "${lower}" "</script" closing)
        string(FIND "${lower}" "<!--" comment)
        if(NOT closing EQUAL -1 OR NOT comment EQUAL -1)
          message(FATAL_ERROR "${file} holds '</script' or '<!--', which would end the page's script early (write '<\\/script')")
        endif()
      endif()
      string(APPEND result "${body}")
    elseif(directive MATCHES "^text (.+)$")
      script_string("${WEB_DIR}/${CMAKE_MATCH_1}" literal)
      string(APPEND result "${literal}")
    elseif(directive MATCHES "^datauri (.+)$")
      data_uri("${WEB_DIR}/${CMAKE_MATCH_1}" uri)
      string(APPEND result "${uri}")
    elseif(directive MATCHES "^hashes (script|style)$")
      # Resolved once the whole page stands (csp_hashes).
      string(APPEND result "<!--#${directive}-->")
    else()
      message(FATAL_ERROR "page.html: unknown directive '${directive}'")
    endif()
  endwhile()
  string(APPEND result "${text}")
  set(${out} "${result}" PARENT_SCOPE)
endfunction()

# Fills in the policy's hashes: of the content of every element <script> that
# runs (one without attributes; data elements are never run) and of every
# <style>. The program fills in its insertion points afterwards, so none may
# stand inside such an element: it would change the content after hashing.
function(csp_hashes page out)
  set(scripts "")
  set(styles "")
  set(done "")
  set(rest "${page}")
  while(TRUE)
    string(FIND "${rest}" "<script" s)
    string(FIND "${rest}" "<style" t)
    if(s EQUAL -1 AND t EQUAL -1)
      break()
    endif()
    if(t EQUAL -1 OR (NOT s EQUAL -1 AND s LESS t))
      set(at ${s})
      set(tag script)
    else()
      set(at ${t})
      set(tag style)
    endif()
    string(SUBSTRING "${rest}" 0 ${at} before)
    string(APPEND done "${before}")
    string(SUBSTRING "${rest}" ${at} -1 rest)
    string(FIND "${rest}" ">" open_end)
    math(EXPR content_at "${open_end} + 1")
    string(SUBSTRING "${rest}" 0 ${content_at} open)
    string(SUBSTRING "${rest}" ${content_at} -1 rest)
    string(FIND "${rest}" "</${tag}>" close)
    if(close EQUAL -1)
      message(FATAL_ERROR "page: ${open} is never closed")
    endif()
    string(SUBSTRING "${rest}" 0 ${close} content)
    string(SUBSTRING "${rest}" ${close} -1 rest)
    if(tag STREQUAL "script" AND NOT open STREQUAL "<script>")
      string(APPEND done "${open}${content}")
      continue()
    endif()
    # The browser hashes what it reads, after turning CR LF into LF.
    string(FIND "${content}" "\r" cr)
    if(NOT cr EQUAL -1)
      message(FATAL_ERROR "page: a carriage return inside ${open} would change its hash in the browser")
    endif()
    string(FIND "${content}" "{{" point)
    if(NOT point EQUAL -1)
      message(FATAL_ERROR "page: an insertion point inside ${open} would change it after its hash is taken")
    endif()
    csp_source("${content}" source)
    if(tag STREQUAL "script")
      list(APPEND scripts "${source}")
    else()
      list(APPEND styles "${source}")
      string(REPLACE "data-hash=\"\"" "data-hash=\"${source}\"" open "${open}")
    endif()
    string(APPEND done "${open}${content}")
  endwhile()
  string(APPEND done "${rest}")
  list(JOIN scripts " " scripts)
  list(JOIN styles " " styles)
  if(scripts STREQUAL "" OR styles STREQUAL "")
    message(FATAL_ERROR "page: no script or no style to allow")
  endif()
  string(REPLACE "<!--#hashes script-->" "${scripts}" done "${done}")
  string(REPLACE "<!--#hashes style-->" "${styles}" done "${done}")
  set(${out} "${done}" PARENT_SCOPE)
endfunction()

file(READ "${WEB_DIR}/page.html" page)
expand("${page}" page)
csp_hashes("${page}" page)

# The program substitutes exactly these insertion points; anything else in
# double braces would be refused at program start, so refuse it here first.
string(REGEX MATCHALL "{{" opens "${page}")
string(REGEX MATCHALL "{{[.A-Za-z]*}}" points "${page}")
list(LENGTH opens nopen)
set(expected "{{.Title}};{{.Hostname}};{{.GeneratedAt}};{{.Version}};{{.NotesKey}};{{.JSON}}")
if(NOT nopen EQUAL 6 OR NOT "${points}" STREQUAL "${expected}")
  message(FATAL_ERROR "page: insertion points are '${points}' (${nopen} openings), expected '${expected}'")
endif()

file(WRITE "${OUT_HTML}" "${page}")

# The bytes of a file as the body of a C++ array, and their count.
function(hex_bytes path out count)
  file(READ "${path}" hex HEX)
  string(LENGTH "${hex}" nhex)
  math(EXPR nbytes "${nhex} / 2")
  string(REGEX REPLACE "(................................................................)" "\\1\n" hex "${hex}")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," hex "${hex}")
  set(${out} "${hex}" PARENT_SCOPE)
  set(${count} ${nbytes} PARENT_SCOPE)
endfunction()

hex_bytes("${OUT_HTML}" page_hex page_bytes)
hex_bytes("${WEB_DIR}/personal-fields.txt" table_hex table_bytes)
file(WRITE "${OUT_CPP}" "// Generated from src/report/web by embed_page.cmake; do not edit.
#include \"report/anonymous.h\"
#include \"report/render.h\"

namespace qv {
namespace {
const unsigned char kPage[${page_bytes}] = {
${page_hex}
};
const unsigned char kPersonalTable[${table_bytes}] = {
${table_hex}
};
}  // namespace

std::string_view embeddedTemplate() {
    return std::string_view(reinterpret_cast<const char*>(kPage), sizeof kPage);
}

std::string_view embeddedPersonalTable() {
    return std::string_view(reinterpret_cast<const char*>(kPersonalTable), sizeof kPersonalTable);
}

}  // namespace qv
")
