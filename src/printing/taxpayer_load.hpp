#pragma once
// Loading one taxpayer for printing: the register row and the declaration
// record into variables, the rows of tables first..last into the terminal's
// work copies (areas code + 20).
namespace qv::printing {

// True when the declaration was computed and saved on its pages since an
// import or a posting last wrote it.
bool INIVAR(int window_kind, int first_table, int last_table);
// The whole declaration (tables 2-19) of the register row's taxpayer for
// the documents that print it. One not computed since an import or a
// posting wrote it is loaded again as the declaration loads it,
// without taking it for editing, and computed as the pages and the transfer
// compute it, so that it prints the figures its pages show. False when it
// could not be loaded (said).
bool load_whole_declaration(int window_kind);

}  // namespace qv::printing
