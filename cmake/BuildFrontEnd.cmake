# Builds the web front end in UI_DIR with npm: `npm ci` when its packages are missing or older
# than the lock file, then `npm run build` (which writes UI_DIR/dist). Run with cmake -P.
if(NOT EXISTS ${UI_DIR}/node_modules/.package-lock.json
   OR ${UI_DIR}/package-lock.json IS_NEWER_THAN ${UI_DIR}/node_modules/.package-lock.json)
  execute_process(COMMAND ${NPM} ci --no-audit --no-fund --loglevel=error
                  WORKING_DIRECTORY ${UI_DIR} COMMAND_ERROR_IS_FATAL ANY)
endif()
execute_process(COMMAND ${NPM} run build WORKING_DIRECTORY ${UI_DIR} COMMAND_ERROR_IS_FATAL ANY)
