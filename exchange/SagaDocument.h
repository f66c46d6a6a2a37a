// Loading and saving the SAGA document, with failures in the user's words,
// and the hold a run keeps on it so that no other conversion reads or
// rewrites it meanwhile.
#pragma once

#include "exchange/Error.h"
#include "exchange/Messages.h"
#include "exchange/SagaIdentifiers.h"
#include "formats/FileIdentity.h"
#include "formats/FormatError.h"
#include "formats/UniqueFd.h"
#include "formats/XmlRootChildSplice.h"

#include <filesystem>
#include <functional>
#include <string_view>
#include <system_error>

namespace lantrevo {

// The run's exclusive hold on its SAGA document, from before it is read to
// the end of the run, against every other run in this process or another
// (the window and the command line alike).
//
// The lock is on the document's own file, not on a lock file beside it: that
// leaves nothing behind in SAGA's folder, not even after a crash. The import
// saves by renaming a new file over the document; that file comes out of the
// save already locked, and the hold moves to it (moveTo), so the file at the
// path is never free while the run lasts. A run that opened the old file
// just before the rename finds, once it gets the lock, that the file is no
// longer the document, and looks again.
class DocumentLock {
public:
    // Takes the document at path (the target, when path is a symbolic link).
    // Throws Error: "El archivo '<path>' está en uso por otra conversión", or
    // "No se puede leer el archivo '<path>': <why>" when it cannot be opened.
    explicit DocumentLock(const std::filesystem::path& path);

    // Holds file, which a save has just put in the document's place, instead
    // of the file that was there.
    void moveTo(UniqueFd file);

    // The file held, through which the run reads the document: what it read
    // is what it holds, even when another program renames a new document
    // over the path meanwhile.
    int fd() const { return held_.get(); }
    // Throws Error "El documento '<path>' ha cambiado mientras se importaba
    // (otro programa lo ha guardado): vuelva a importar" unless path still
    // names the file held, with the size and modification time it had when
    // it was taken. The lock keeps other conversions out, not SAGA or an
    // editor, which take no lock.
    void requireUnchanged(const std::filesystem::path& path) const;

private:
    UniqueFd held_;
    FileIdentity taken_;
};

// Returns what read() returns, read() reading the document at path in a
// run's own way; its failures are thrown as Error in the words every run
// uses: documentFailure() for a document that is not well-formed, not in
// its encoding or with runaway entities, unreadableDocument() for a file
// that cannot be read (Messages.h).
template <typename Read>
auto readSagaDocument(const std::filesystem::path& path, Read read) {
    try {
        return read();
    } catch (const XmlParseError& e) {
        throw Error(documentFailure(path, e));
    } catch (const std::system_error& e) {
        throw Error(unreadableDocument(path, e.code().value()));
    }
}

// The refusal of a root that is not SAGA's, once a run has read the document
// (readSagaDocument), which neither run may take for an empty school.
void requireSagaRoot(const std::filesystem::path& path, std::string_view rootName);

// Reads the whole document in one pass and finds where its time-tables go:
// the root's time-tables children to leave out, and the place of the new
// one. Throws Error: "El archivo '<path>' no es un documento XML válido
// (línea N, columna M): <what is wrong>" for a document that is not
// well-formed; for bytes that are not in the declared encoding, a message
// that names the encoding they probably are in; for entities that stand for
// far more text than the document holds, a message that names the entity
// and the bound; "No se puede leer el archivo '<path>': <why>" for a file
// that cannot be read; and "El archivo '<path>' no es un documento de SAGA: su
// elemento raíz es '<name>', no 'document'" for well-formed XML of something
// else, which no run may take for an empty school. identifiers, when given,
// gets those of the document's catalogue, from the same reading.
RootChildSplice planTimeTablesReplacement(const std::filesystem::path& path,
                                          SagaIdentifiers* identifiers = nullptr);
// The same through the open document fd (the one a DocumentLock holds, so
// that the document read is the one held); path names it in messages.
RootChildSplice planTimeTablesReplacement(int fd, const std::filesystem::path& path,
                                          SagaIdentifiers* identifiers = nullptr);

// Saves the document with the time-tables element that writeTimeTables
// writes in place of the old ones, every other byte as SAGA wrote it (read
// through lock, which holds the document the plan was made of), all at once
// (a temporary file beside it, flushed, renamed over it with its
// permissions); lock then holds the new file. Throws Error: "No se puede
// guardar el archivo '<path>': <why>", what lock.requireUnchanged throws
// when another program saved the document meanwhile, and what
// writeTimeTables throws; the file at path is then as it was.
void saveSagaDocumentWithTimeTables(const std::filesystem::path& path, const RootChildSplice& plan,
                                    DocumentLock& lock,
                                    const std::function<void(XmlWriter&)>& writeTimeTables);

}  // namespace lantrevo
