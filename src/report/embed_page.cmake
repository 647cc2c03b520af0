# Assembles the report page from its sources and turns it into a C++ source,
# so that the program carries the page and needs no file beside it.
#
#   cmake -DWEB_DIR=<src/report/web> -DOUT_HTML=<template.html> -DOUT_CPP=<page_data.cpp> -P embed_page.cmake
#
# page.html may hold directives, each resolved relative to WEB_DIR:
#   <!--#include FILE-->  the file's text
#   <!--#datauri FILE-->  an SVG file as a data: address (for the favicon)
#   <!--#text FILE-->     the file's text as a script string literal
#
# The generated source also carries the table of personal fields, which the
# program and the page both follow.
cmake_minimum_required(VERSION 3.25)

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
    else()
      message(FATAL_ERROR "page.html: unknown directive '${directive}'")
    endif()
  endwhile()
  string(APPEND result "${text}")
  set(${out} "${result}" PARENT_SCOPE)
endfunction()

file(READ "${WEB_DIR}/page.html" page)
expand("${page}" page)

# The program substitutes exactly these five insertion points; anything else in
# double braces would be refused at program start, so refuse it here first.
string(REGEX MATCHALL "{{" opens "${page}")
string(REGEX MATCHALL "{{[.A-Za-z]*}}" points "${page}")
list(LENGTH opens nopen)
set(expected "{{.Title}};{{.Hostname}};{{.GeneratedAt}};{{.Version}};{{.JSON}}")
if(NOT nopen EQUAL 5 OR NOT "${points}" STREQUAL "${expected}")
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
