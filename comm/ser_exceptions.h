// The serial library's exception classes: ESerException carries the code it was
// raised for; a family class per kind of failure, and one class per code below it.
#pragma once

#include "comm/ser_errors.h"
#include "framework/rtl/exceptions.h"

// Root of the serial exceptions, so one handler taking this type by reference catches every class
// declared below. The code is the only state added to Exception, and no class below adds more.
class ESerException : public Exception {
public:
    // Message: the code's text; the code is kept as given.
    explicit ESerException(int code);
    // Code 0 with the given message.
    explicit ESerException(const String& text);
    // Delegates to the String constructor, so a wide literal also gives code 0.
    explicit ESerException(const wchar_t* text) : ESerException(String(text)) {}

    // 0 marks an exception built from a text, so a handler should not read it as ecOK.
    int ErrorCode() const { return errorCode_; }

private:
    // Set only by the constructors; private, so the classes below read it through ErrorCode().
    int errorCode_;
};

// Inherits the constructors down both levels: EBadId(ecBadId) passes through EOpenComm to
// ESerException, which takes the text and keeps -2001. Base must already be defined, so a family
// stands before its members. The closing semicolon is left to the line that uses the macro.
#define QV_SER_EXCEPTION(Name, Base) \
    class Name : public Base {       \
    public:                          \
        using Base::Base;            \
    }

// The families are siblings, so a handler for one takes no failure of another. Handlers for a
// single class must come before the one for its family: EBaudRate(ecBaudRate) is an EOpenComm, and
// an EOpenComm handler placed first would take it.
QV_SER_EXCEPTION(EGeneral, ESerException);
QV_SER_EXCEPTION(EOpenComm, ESerException);
QV_SER_EXCEPTION(ESerialIO, ESerException);
QV_SER_EXCEPTION(EModem, ESerException);
QV_SER_EXCEPTION(ETrigger, ESerException);
// No class stands below this family, so it is itself the narrowest type for a protocol failure.
QV_SER_EXCEPTION(EProtocol, ESerException);
QV_SER_EXCEPTION(EINI, ESerException);
QV_SER_EXCEPTION(EFax, ESerException);
QV_SER_EXCEPTION(ETapi, ESerException);
QV_SER_EXCEPTION(ERas, ESerException);

// EGeneral
QV_SER_EXCEPTION(EBadArgument, EGeneral);
// Nothing ties a class to its code: the constructor takes any int, so whoever raises EGotQuitMsg
// has to pass ecGotQuitMsg (-1003) for ErrorCode() to agree.
QV_SER_EXCEPTION(EGotQuitMsg, EGeneral);
QV_SER_EXCEPTION(EBufferTooBig, EGeneral);
QV_SER_EXCEPTION(EPortNotAssigned, EGeneral);
QV_SER_EXCEPTION(EInternal, EGeneral);
// This class and the two after it have no constant in ser_errors.h, so their raiser must choose
// the code or give a text.
QV_SER_EXCEPTION(EModemNotAssigned, EGeneral);
QV_SER_EXCEPTION(EPhonebookNotAssigned, EGeneral);
QV_SER_EXCEPTION(ECannotUseWithWinSock, EGeneral);

// EOpenComm
QV_SER_EXCEPTION(EBadId, EOpenComm);
// The classes of this family follow the order of the codes -2001 to -2012; keeping both lists in
// step makes a gap easy to spot.
QV_SER_EXCEPTION(EBaudRate, EOpenComm);
QV_SER_EXCEPTION(EByteSize, EOpenComm);
QV_SER_EXCEPTION(EDefault, EOpenComm);
QV_SER_EXCEPTION(EHardware, EOpenComm);
// Goes with ecMemory (-2006), not with ecOutOfMemory (-8), for which RaiseForCode is declared to
// raise the platform's out-of-memory error.
QV_SER_EXCEPTION(EMemory, EOpenComm);
// Counterpart of ecCommNotOpen, which EscapeFunction and WriteDeviceState of the Windows
// dispatcher return while no device is open.
QV_SER_EXCEPTION(ECommNotOpen, EOpenComm);
QV_SER_EXCEPTION(EAlreadyOpen, EOpenComm);
QV_SER_EXCEPTION(ENoHandles, EOpenComm);
QV_SER_EXCEPTION(ENoTimers, EOpenComm);
QV_SER_EXCEPTION(ENoPortSelected, EOpenComm);
// Belongs to the open failures despite its name, so a handler for ETapi does not take it.
QV_SER_EXCEPTION(ENotOpenedByTapi, EOpenComm);

// ESerialIO
QV_SER_EXCEPTION(ENullApi, ESerialIO);
QV_SER_EXCEPTION(ERegisterHandlerFailed, ESerialIO);
QV_SER_EXCEPTION(EPutBlockFail, ESerialIO);
QV_SER_EXCEPTION(EGetBlockFail, ESerialIO);
QV_SER_EXCEPTION(EOutputBufferTooSmall, ESerialIO);
QV_SER_EXCEPTION(EBufferIsEmpty, ESerialIO);
QV_SER_EXCEPTION(ETracingNotEnabled, ESerialIO);
QV_SER_EXCEPTION(ELoggingNotEnabled, ESerialIO);
QV_SER_EXCEPTION(EBaseAddressNotSet, ESerialIO);

// EModem
QV_SER_EXCEPTION(EModemNotStarted, EModem);
QV_SER_EXCEPTION(EModemBusy, EModem);
QV_SER_EXCEPTION(EModemNotDialing, EModem);
// A sibling of EModemNotDialing, not its base: a handler for one misses the other.
QV_SER_EXCEPTION(ENotDialing, EModem);
QV_SER_EXCEPTION(EAlreadyDialing, EModem);
QV_SER_EXCEPTION(EModemNotResponding, EModem);
QV_SER_EXCEPTION(EModemRejectedCommand, EModem);
QV_SER_EXCEPTION(EModemStatusMismatch, EModem);

// ETrigger
QV_SER_EXCEPTION(ENoMoreTriggers, ETrigger);
QV_SER_EXCEPTION(ETriggerTooLong, ETrigger);
QV_SER_EXCEPTION(EBadTriggerHandle, ETrigger);

// EProtocol

// EINI
QV_SER_EXCEPTION(EKeyTooLong, EINI);
// As with the modem, fax and telephony families, ser_errors.h has no constant for these classes,
// so ErrorCode() holds whatever the raiser passed.
QV_SER_EXCEPTION(EDataTooLarge, EINI);
QV_SER_EXCEPTION(EIniWrite, EINI);
QV_SER_EXCEPTION(EIniRead, EINI);
QV_SER_EXCEPTION(ERecordExists, EINI);
QV_SER_EXCEPTION(ERecordNotFound, EINI);
QV_SER_EXCEPTION(EDatabaseFull, EINI);
QV_SER_EXCEPTION(EDatabaseEmpty, EINI);
QV_SER_EXCEPTION(EBadFieldList, EINI);
QV_SER_EXCEPTION(EBadFieldForIndex, EINI);

// EFax
QV_SER_EXCEPTION(EFaxBadFormat, EFax);
QV_SER_EXCEPTION(EBadGraphicsFormat, EFax);
QV_SER_EXCEPTION(EConvertAbort, EFax);
QV_SER_EXCEPTION(EUnpackAbort, EFax);
QV_SER_EXCEPTION(ECantMakeBitmap, EFax);
QV_SER_EXCEPTION(EInvalidPageNumber, EFax);
QV_SER_EXCEPTION(EFaxBadMachine, EFax);
QV_SER_EXCEPTION(EFaxBadModemResult, EFax);
QV_SER_EXCEPTION(EFaxTrainError, EFax);
QV_SER_EXCEPTION(EFaxInitError, EFax);
// EModemBusy, EFaxBusy and ETapiBusy share no base below ESerException, so catching all three
// takes a handler each or one for the root.
QV_SER_EXCEPTION(EFaxBusy, EFax);
QV_SER_EXCEPTION(EFaxVoiceCall, EFax);
QV_SER_EXCEPTION(EFaxDataCall, EFax);
QV_SER_EXCEPTION(EFaxNoDialTone, EFax);
QV_SER_EXCEPTION(EFaxNoCarrier, EFax);
QV_SER_EXCEPTION(EFaxSessionError, EFax);
QV_SER_EXCEPTION(EFaxPageError, EFax);

// ETapi
QV_SER_EXCEPTION(ETapiAllocated, ETapi);
QV_SER_EXCEPTION(ETapiBadDeviceID, ETapi);
QV_SER_EXCEPTION(ETapiBearerModeUnavail, ETapi);
QV_SER_EXCEPTION(ETapiCallUnavail, ETapi);
QV_SER_EXCEPTION(ETapiCompletionOverrun, ETapi);
QV_SER_EXCEPTION(ETapiConferenceFull, ETapi);
QV_SER_EXCEPTION(ETapiDialBilling, ETapi);
QV_SER_EXCEPTION(ETapiDialDialtone, ETapi);
QV_SER_EXCEPTION(ETapiDialPrompt, ETapi);
QV_SER_EXCEPTION(ETapiDialQuiet, ETapi);
QV_SER_EXCEPTION(ETapiIncompatibleApiVersion, ETapi);
QV_SER_EXCEPTION(ETapiIncompatibleExtVersion, ETapi);
QV_SER_EXCEPTION(ETapiIniFileCorrupt, ETapi);
QV_SER_EXCEPTION(ETapiInUse, ETapi);
// The family is flat: a handler for ETapiInvalAddress takes neither ETapiInvalAddressID nor
// ETapiInvalAddressMode; the nearest type covering all three is ETapi.
QV_SER_EXCEPTION(ETapiInvalAddress, ETapi);
QV_SER_EXCEPTION(ETapiInvalAddressID, ETapi);
QV_SER_EXCEPTION(ETapiInvalAddressMode, ETapi);
QV_SER_EXCEPTION(ETapiInvalAddressState, ETapi);
QV_SER_EXCEPTION(ETapiInvalAppHandle, ETapi);
QV_SER_EXCEPTION(ETapiInvalAppName, ETapi);
QV_SER_EXCEPTION(ETapiInvalBearerMode, ETapi);
QV_SER_EXCEPTION(ETapiInvalCallComplMode, ETapi);
QV_SER_EXCEPTION(ETapiInvalCallHandle, ETapi);
QV_SER_EXCEPTION(ETapiInvalCallParams, ETapi);
QV_SER_EXCEPTION(ETapiInvalCallPrivilege, ETapi);
QV_SER_EXCEPTION(ETapiInvalCallSelect, ETapi);
QV_SER_EXCEPTION(ETapiInvalCallState, ETapi);
QV_SER_EXCEPTION(ETapiInvalCallStatelist, ETapi);
QV_SER_EXCEPTION(ETapiInvalCard, ETapi);
QV_SER_EXCEPTION(ETapiInvalCompletionID, ETapi);
QV_SER_EXCEPTION(ETapiInvalConfCallHandle, ETapi);
QV_SER_EXCEPTION(ETapiInvalConsultCallHandle, ETapi);
QV_SER_EXCEPTION(ETapiInvalCountryCode, ETapi);
QV_SER_EXCEPTION(ETapiInvalDeviceClass, ETapi);
QV_SER_EXCEPTION(ETapiInvalDeviceHandle, ETapi);
QV_SER_EXCEPTION(ETapiInvalDialParams, ETapi);
QV_SER_EXCEPTION(ETapiInvalDigitList, ETapi);
QV_SER_EXCEPTION(ETapiInvalDigitMode, ETapi);
QV_SER_EXCEPTION(ETapiInvalDigits, ETapi);
QV_SER_EXCEPTION(ETapiInvalExtVersion, ETapi);
QV_SER_EXCEPTION(ETapiInvalGroupID, ETapi);
QV_SER_EXCEPTION(ETapiInvalLineHandle, ETapi);
QV_SER_EXCEPTION(ETapiInvalLineState, ETapi);
QV_SER_EXCEPTION(ETapiInvalLocation, ETapi);
QV_SER_EXCEPTION(ETapiInvalMediaList, ETapi);
QV_SER_EXCEPTION(ETapiInvalMediaMode, ETapi);
QV_SER_EXCEPTION(ETapiInvalMessageID, ETapi);
QV_SER_EXCEPTION(ETapiInvalParam, ETapi);
QV_SER_EXCEPTION(ETapiInvalParkID, ETapi);
QV_SER_EXCEPTION(ETapiInvalParkMode, ETapi);
QV_SER_EXCEPTION(ETapiInvalPointer, ETapi);
QV_SER_EXCEPTION(ETapiInvalPrivSelect, ETapi);
QV_SER_EXCEPTION(ETapiInvalRate, ETapi);
QV_SER_EXCEPTION(ETapiInvalRequestMode, ETapi);
QV_SER_EXCEPTION(ETapiInvalTerminalID, ETapi);
QV_SER_EXCEPTION(ETapiInvalTerminalMode, ETapi);
QV_SER_EXCEPTION(ETapiInvalTimeout, ETapi);
QV_SER_EXCEPTION(ETapiInvalTone, ETapi);
QV_SER_EXCEPTION(ETapiInvalToneList, ETapi);
QV_SER_EXCEPTION(ETapiInvalToneMode, ETapi);
QV_SER_EXCEPTION(ETapiInvalTransferMode, ETapi);
QV_SER_EXCEPTION(ETapiLineMapperFailed, ETapi);
QV_SER_EXCEPTION(ETapiNoConference, ETapi);
QV_SER_EXCEPTION(ETapiNoDevice, ETapi);
QV_SER_EXCEPTION(ETapiNoDriver, ETapi);
// Separate from EMemory and from the platform's out-of-memory error, so handlers for those do not
// take it.
QV_SER_EXCEPTION(ETapiNoMem, ETapi);
QV_SER_EXCEPTION(ETapiNoRequest, ETapi);
QV_SER_EXCEPTION(ETapiNotOwner, ETapi);
QV_SER_EXCEPTION(ETapiNotRegistered, ETapi);
QV_SER_EXCEPTION(ETapiOperationFailed, ETapi);
QV_SER_EXCEPTION(ETapiOperationUnavail, ETapi);
QV_SER_EXCEPTION(ETapiRateUnavail, ETapi);
QV_SER_EXCEPTION(ETapiResourceUnavail, ETapi);
QV_SER_EXCEPTION(ETapiRequestOverrun, ETapi);
QV_SER_EXCEPTION(ETapiStructureTooSmall, ETapi);
QV_SER_EXCEPTION(ETapiTargetNotFound, ETapi);
QV_SER_EXCEPTION(ETapiTargetSelf, ETapi);
QV_SER_EXCEPTION(ETapiUninitialized, ETapi);
QV_SER_EXCEPTION(ETapiUserUserInfoTooBig, ETapi);
QV_SER_EXCEPTION(ETapiReinit, ETapi);
QV_SER_EXCEPTION(ETapiAddressBlocked, ETapi);
QV_SER_EXCEPTION(ETapiBillingRejected, ETapi);
QV_SER_EXCEPTION(ETapiInvalFeature, ETapi);
QV_SER_EXCEPTION(ETapiNoMultipleInstance, ETapi);
QV_SER_EXCEPTION(ETapiBusy, ETapi);
QV_SER_EXCEPTION(ETapiNotSet, ETapi);
QV_SER_EXCEPTION(ETapiNoSelect, ETapi);
QV_SER_EXCEPTION(ETapiLoadFail, ETapi);
QV_SER_EXCEPTION(ETapiGetAddrFail, ETapi);
QV_SER_EXCEPTION(ETapiVoiceNotSupported, ETapi);
QV_SER_EXCEPTION(ETapiWaveFail, ETapi);
QV_SER_EXCEPTION(ETapiTranslateFail, ETapi);

// ERas
QV_SER_EXCEPTION(ERasLoadFail, ERas);

#undef QV_SER_EXCEPTION

// Returns a code of 0 or above unchanged, and any code while `loading` (a
// component being read from its form resource); raises for every other code:
// the class mapped to the code, the platform's out-of-memory error for -8, the
// input/output error for the other codes from -162 to -2, else ESerException
// "Serial exception".
int RaiseForCode(int code, bool loading = false);
