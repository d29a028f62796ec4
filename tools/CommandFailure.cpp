/*
 * Runs the command and turns an exception that leaves it into a message and a status, trying
 * Exception first for its own message and class name.
 */
#include "CommandFailure.h"

#include <exception>
#include <iostream>

#include "ExitStatus.h"
#include "platform/Exception.h"

int RunReportingFailure(const std::function<int()>& command) {
    try {
        return command();
    } catch (const Exception& error) {
        std::cerr << error.Message() << "（" << error.ClassName() << "）" << std::endl;
    } catch (const std::exception& error) {
        std::cerr << "処理を続けられません。(cannot go on) " << error.what() << std::endl;
    }
    return ExitStatus::Failed;
}
