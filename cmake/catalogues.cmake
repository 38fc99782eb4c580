# The translations: one gettext catalogue a language in po/, checked by msgfmt and by
# po/po_table.py, which makes the core's table of them (and the desktop's and the
# installer's texts). A new language is one more po/LANG.po. The paths start from this
# file's folder, so that a project of its own (tests/fuzz) finds them as the whole one does.
get_filename_component(carpet_catalogues_root ${CMAKE_CURRENT_LIST_DIR}/.. ABSOLUTE)
find_program(CARPET_PYTHON NAMES python3 REQUIRED)
find_program(CARPET_MSGFMT msgfmt REQUIRED)
set(CARPET_PO_DIR ${carpet_catalogues_root}/po)
set(CARPET_PO_TABLE ${carpet_catalogues_root}/po/po_table.py)
set(CARPET_TEXTS_CPP ${carpet_catalogues_root}/carpet/src/texts.cpp)
file(GLOB CARPET_CATALOGUES CONFIGURE_DEPENDS ${CARPET_PO_DIR}/*.po)
list(SORT CARPET_CATALOGUES)

# The template and the catalogues after a change of the table: the new texts come in
# untranslated, changed ones fuzzy, and the build fails until they are translated.
find_program(CARPET_MSGMERGE msgmerge)
if(CARPET_MSGMERGE)
  set(merges)
  foreach(catalogue IN LISTS CARPET_CATALOGUES)
    list(APPEND merges COMMAND ${CARPET_MSGMERGE} --quiet --update --backup=none --previous
         ${catalogue} ${CARPET_PO_DIR}/carpet.pot)
  endforeach()
  add_custom_target(update-po
    COMMAND ${CARPET_PYTHON} ${CARPET_PO_TABLE} pot ${CARPET_TEXTS_CPP} ${CARPET_PO_DIR}/carpet.pot
    ${merges}
    COMMENT "Updating po/carpet.pot and merging it into the catalogues"
    VERBATIM)
endif()
