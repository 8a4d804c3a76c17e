"""The ways a board's runs are made, for bench.py.  Started as root, three:

- root over root's files: the node's directory and files are root's, and
  a run stays root (and walks every path from /);
- root over the account's files: the node's directory and files are the
  account's, so a run of tolv as root takes the account's identity; the
  floors simply run as root;
- as the account: every program runs as the account, over its files.

Started as any other user, only the last, as that user.  The account is one
that exists already (nobody by default): the bench makes no users.

The third way's calls are made by a helper: a child of the bench that has
taken the account's identity and makes them one at a time, told over a pipe,
so the bench stays root for the other two ways and the runs of all three
can still take turns in the same rounds.  A run is timed inside the process
that spawns it, so the pipe's round trip is not in its figures.
"""
import os
import pickle
import pwd
# os.wait4 loads resource on first use: loaded here, before the helper takes
# an identity that may not read this Python's own files.
import resource  # noqa: F401
import sys
import traceback


class Way:
    """One way of running: a title for the report, the directory its boards
    are made in, whether its runs start as root, the account that owns its
    boards (None: the bench's own user), and the helper that makes its calls
    (None: the bench itself)."""

    def __init__(self, title, directory, root, owner=None, helper=None):
        self.title, self.directory, self.root = title, directory, root
        self.owner, self.helper = owner, helper
        self.nodes = {}  # (board, program name): node directory
        self.large = {}  # board of a log of any length: node directory

    def call(self, function, *arguments):
        """function(*arguments), made with this way's identity."""
        if self.helper is None:
            return function(*arguments)
        return self.helper.call(function, *arguments)

    def give(self):
        """Gives the way's directory and all in it to its owner."""
        if self.owner is None:
            return
        for top, directories, files in os.walk(self.directory):
            for name in [top, *(os.path.join(top, entry)
                                for entry in directories + files)]:
                os.chown(name, self.owner.pw_uid, self.owner.pw_gid,
                         follow_symlinks=False)


def take_identity(account):
    """Becomes `account` for good, with its groups, as login does."""
    os.initgroups(account.pw_name, account.pw_gid)
    os.setgid(account.pw_gid)
    os.setuid(account.pw_uid)


class Helper:
    """A child process with the account's identity that makes calls for the
    bench: a function and its arguments go in, pickled, its result or its
    failure's words come back."""

    def __init__(self, account):
        self.account = account
        requests_read, requests_write = os.pipe()
        answers_read, answers_write = os.pipe()
        self.pid = os.fork()
        if self.pid == 0:
            os.close(requests_write)
            os.close(answers_read)
            status = 1
            try:
                take_identity(account)
                serve(os.fdopen(requests_read, "rb"),
                      os.fdopen(answers_write, "wb"), account.pw_name)
                status = 0
            except BaseException:  # the bench reports that the helper ended
                traceback.print_exc()
            finally:
                os._exit(status)
        os.close(requests_read)
        os.close(answers_write)
        self.requests = os.fdopen(requests_write, "wb")
        self.answers = os.fdopen(answers_read, "rb")

    def call(self, function, *arguments):
        pickle.dump((function, arguments), self.requests)
        self.requests.flush()
        try:
            done, answer = pickle.load(self.answers)
        except EOFError:
            sys.exit(f"bench.py: the helper that runs as "
                     f"{self.account.pw_name} ended")
        if not done:
            sys.exit(answer)
        return answer

    def close(self):
        self.requests.close()
        self.answers.close()
        os.waitpid(self.pid, 0)


def serve(requests, answers, user):
    """Makes the calls that come in `requests` until it closes."""
    while True:
        try:
            function, arguments = pickle.load(requests)
        except EOFError:
            return
        try:
            answer = (True, function(*arguments))
        except SystemExit as stop:
            answer = (False, f"{stop.code} (as {user})")
        except Exception as error:
            answer = (False, f"bench.py, as {user}: {error}")
        pickle.dump(answer, answers)
        answers.flush()


def make_ways(scratch, account_name):
    """The ways this bench can take, each with its directory in `scratch`
    made: three as root, one as any other user."""
    if os.geteuid() != 0:
        me = pwd.getpwuid(os.geteuid()).pw_name
        if account_name not in (None, me):
            sys.exit(f"bench.py: only root can measure as {account_name}; "
                     f"started as {me}, it measures as {me}")
        ways = [Way(f"as {me}", os.path.join(scratch, "account"), False)]
    else:
        name = account_name or "nobody"
        try:
            account = pwd.getpwnam(name)
        except KeyError:
            sys.exit(f"bench.py: no user {name} (name one with --as-user)")
        if account.pw_uid == 0:
            sys.exit(f"bench.py: {name} is root; name an unprivileged user "
                     "with --as-user")
        os.chmod(scratch, 0o755)  # for the account to reach its directories
        ways = [Way("root over root's files", os.path.join(scratch, "root"),
                    True),
                Way(f"root over {name}'s files",
                    os.path.join(scratch, "root-account"), True, account),
                Way(f"as {name}", os.path.join(scratch, "account"), False,
                    account, Helper(account))]
    for way in ways:
        os.mkdir(way.directory, 0o755)
    return ways
